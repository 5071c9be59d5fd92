#pragma once
// The drawing application's own suites, as its plug-ins compile against them: reached through the
// basic suite by name and version. Suite names and versions are the host's; type and member names
// are ours. Bounds are left, top, right, bottom with y growing upward (top > bottom).

#include "standin/suitehost/suites.h"

#include <cstdint>

using AIErr = SPErr;
using AIReal = float;
using AIBoolean = unsigned char;

struct AIArtOpaque;
using AIArtHandle = AIArtOpaque*;
struct AIToolOpaque;
using AIToolHandle = AIToolOpaque*;
struct AINotifierOpaque;
using AINotifierHandle = AINotifierOpaque*;
struct AIAppContextOpaque;
using AIAppContextHandle = AIAppContextOpaque*;
// A block of the host's memory: the host's pointer to the first element; disposed with the memory suite.
using AIMdMemoryHandle = void*;

struct AIRealRect {
    AIReal left;
    AIReal top;
    AIReal right;
    AIReal bottom;
};

// Points are row vectors: p' = (x, y, 1) × M.
struct AIRealMatrix {
    AIReal a, b, c, d, tx, ty;
};

enum : AIErr {
    kNoSuchTool = 'TOOL',
    kBadArtError = 'ART?',
    kBadHandleError = 'MEM?',
};

enum : std::int32_t {
    kArtSelected = 1,
    kArtFullySelected = 8,
    // Transform bounds: bounds of the art without stroke width (2) and without hidden parts (4).
    kNoStrokeBounds = 2,
    kNoHiddenBounds = 4,
    // Transform art: move the objects themselves.
    kTransformObjects = 1,
};

inline constexpr const char* kAIToolboxSuite = "AI Toolbox Suite";
inline constexpr std::int32_t kAIToolboxSuiteVersion = 1003;
struct AIToolboxSuite {
    AIErr (*SetCurrentTool)(AIToolHandle tool);
};

inline constexpr const char* kAIToolSuite = "AI Tool Suite";
inline constexpr std::int32_t kAIToolSuiteVersion = 1009;
struct AIToolSuite {
    AIErr (*GetToolHandleFromName)(const char* name, AIToolHandle* tool);
};

inline constexpr const char* kAINotifierSuite = "AI Notifier Suite";
inline constexpr std::int32_t kAINotifierSuiteVersion = 2;
struct AINotifierSuite {
    AIErr (*AddNotifier)(SPPluginRef self, const char* name, const char* type, AINotifierHandle* notifier);
};
inline constexpr const char* kAIArtSelectionChangedNotifier = "AI Art Selection Changed Notifier";
inline constexpr const char* kCallerAINotify = "AI Notifier";
inline constexpr const char* kSelectorAINotify = "AI Notify";
// What a notifier's plug-in is called with.
struct AINotifierMessage {
    SPMessageData d;
    AINotifierHandle notifier;
    const char* type;
    void* notifyData;
};

inline constexpr const char* kSPAccessCaller = "SP Access";
inline constexpr const char* kSPAccessUnloadSelector = "Unload";
inline constexpr const char* kSPAccessReloadSelector = "Reload";

inline constexpr const char* kAIMdMemorySuite = "AI MdMemory Suite";
inline constexpr std::int32_t kAIMdMemorySuiteVersion = 2;
struct AIMdMemorySuite {
    AIErr (*MdMemoryDisposeHandle)(AIMdMemoryHandle handle);
};

inline constexpr const char* kAIMatchingArtSuite = "AI Matching Art Suite";
inline constexpr std::int32_t kAIMatchingArtSuiteVersion = 1005;
struct AIMatchingArtSuite {
    // `matches` receives a memory handle holding `count` art objects, disposed by the caller.
    AIErr (*GetSelectedArt)(AIArtHandle*** matches, std::int32_t* count);
};

inline constexpr const char* kAIArtSuite = "AI Art Suite";
inline constexpr std::int32_t kAIArtSuiteVersion = 1012;
struct AIArtSuite {
    AIErr (*GetArtUserAttr)(AIArtHandle art, std::int32_t mask, std::int32_t* attributes);
    // `matrix` may be null (the art's own bounds).
    AIErr (*GetArtTransformBounds)(AIArtHandle art, const AIRealMatrix* matrix, std::int32_t flags, AIRealRect* bounds);
};

inline constexpr const char* kAIContextSuite = "AI Context Suite";
inline constexpr std::int32_t kAIContextSuiteVersion = 1003;
struct AIContextSuite {
    AIErr (*PushAppContext)(SPPluginRef plugin, AIAppContextHandle* context);
    AIErr (*PopAppContext)(AIAppContextHandle context);
};

inline constexpr const char* kAITransformArtSuite = "AI Transform Art Suite";
inline constexpr std::int32_t kAITransformArtSuiteVersion = 1001;
struct AITransformArtSuite {
    AIErr (*TransformArt)(AIArtHandle art, const AIRealMatrix* matrix, AIReal lineScale, std::int32_t flags);
};

inline constexpr const char* kAIRealMathSuite = "AI Real Math Suite";
inline constexpr std::int32_t kAIRealMathSuiteVersion = 1001;
struct AIRealMathSuite {
    void (*AIRealMatrixSetIdentity)(AIRealMatrix* matrix);
    // The translation or scale applied after the matrix.
    void (*AIRealMatrixConcatTranslate)(AIRealMatrix* matrix, AIReal tx, AIReal ty);
    void (*AIRealMatrixConcatScale)(AIRealMatrix* matrix, AIReal sx, AIReal sy);
};

inline constexpr const char* kAIPathSuite = "AI Path Suite";
inline constexpr std::int32_t kAIPathSuiteVersion = 1006;
struct AIPathSuite {
    AIErr (*GetPathSegmentCount)(AIArtHandle path, std::int16_t* count);
};

inline constexpr const char* kAIBlendStyleSuite = "AI Blend Style Suite";
inline constexpr std::int32_t kAIBlendStyleSuiteVersion = 1003;
struct AIBlendStyleSuite {
    // 0 to 1.
    AIReal (*GetOpacity)(AIArtHandle art);
    AIErr (*SetOpacity)(AIArtHandle art, AIReal opacity);
};

inline constexpr const char* kAIDocumentSuite = "AI Document Suite";
inline constexpr std::int32_t kAIDocumentSuiteVersion = 1009;
struct AIDocumentSuite {
    AIErr (*RedrawDocument)();
};
