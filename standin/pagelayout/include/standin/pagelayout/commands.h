#pragma once
// The session's command processor. Every change of the model is a command; the processor applies
// it, records it with the sequence it ran in and that sequence's mode, and keeps the sequences for
// undo and redo. A command kind can be refused with an error code (the model's fixture API).

#include "standin/pagelayout/object_model.h"

class ICommand : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID { 0x7F060 };
    enum CommandState : int32 { kNotDone = 0, kDone = 2, kUndone = 4, kRedone = 6 };
    virtual const char* GetName() const = 0;
    virtual CommandState GetCommandState() const = 0;
    // The items the command changes.
    virtual const UIDList& GetItemList() const = 0;
};

class ICommandSequence {
public:
    virtual ~ICommandSequence() = default;
    // The host's sequence modes; the plug-in uses 2 and 4.
    virtual void SetMode(int32 mode) = 0;
    virtual int32 GetID() const = 0;
};

class CmdUtils {
public:
    // A new sequence, owned by the processor until it is ended; sequences nest.
    static ICommandSequence* BeginCommandSequence();
    static ErrorCode EndCommandSequence(ICommandSequence* sequence);
    // Applies the command unless its kind is refused; the refusal's error code otherwise.
    static ErrorCode ProcessCommand(ICommand* command);
    // A new command of a class the host offers to plug-ins (reference added), null for others.
    static ICommand* CreateCommand(ClassID cls);

    // A sequence for the lifetime of the object.
    class SequenceContext {
    public:
        SequenceContext() : m_sequence(BeginCommandSequence()) { }
        ~SequenceContext() { EndCommandSequence(m_sequence); }
        SequenceContext(const SequenceContext&) = delete;
        SequenceContext& operator=(const SequenceContext&) = delete;
        ICommandSequence* Get() const { return m_sequence; }

    private:
        ICommandSequence* m_sequence;
    };
};
