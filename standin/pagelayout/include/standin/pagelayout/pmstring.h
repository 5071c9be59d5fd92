#pragma once
// The host's string: UTF-8 text with the few operations plug-ins call.

#include "standin/pagelayout/ids.h"

#include <string>

class PMString {
public:
    // StripWhiteSpace modes: leading blanks, trailing blanks, both ends.
    enum StripMode : int32 { kLeading = 0, kTrailing = 1, kBoth = 2 };

    PMString() = default;
    PMString(const char* text) : m_text(text ? text : "") { }
    PMString(std::string text) : m_text(std::move(text)) { }

    int32 CharCount() const { return int32(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    char operator[](int32 index) const { return m_text[std::size_t(index)]; }
    const std::string& Text() const { return m_text; }
    const char* GrabCString() const { return m_text.c_str(); }
    // Whether the host looks the text up as a key of the plug-ins' string tables before showing it.
    void SetTranslatable(bool16 translatable) { m_translatable = translatable != 0; }
    bool16 IsTranslatable() const { return m_translatable; }

    void Append(const PMString& more) { m_text += more.m_text; }
    void SetString(const PMString& other) { m_text = other.m_text; }
    // Characters [0, count).
    PMString Left(int32 count) const;
    // Index of the last `c`, -1 when none.
    int32 LastIndexOfCharacter(char c) const;
    void StripWhiteSpace(StripMode mode);

    friend bool operator==(const PMString& a, const PMString& b) { return a.m_text == b.m_text; }
    friend bool operator<(const PMString& a, const PMString& b) { return a.m_text < b.m_text; }

private:
    std::string m_text;
    bool m_translatable = true;
};
