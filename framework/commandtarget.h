// Command targets and their static command maps. A command is a number (the ids of res/); a
// class that handles commands lists them in a map of its own that chains to its base's map, and
// the first map in the chain that names a command handles it.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <vector>

#include <QString>

#include "framework/runtimeclass.h"

class QAction;
class QMenu;

namespace fw {

class CommandTarget;

// What an update handler decides for one menu entry, accelerator or button.
class CommandUpdate {
public:
    explicit CommandUpdate(int id, QAction* action = nullptr, QMenu* menu = nullptr)
        : m_id(id), m_action(action), m_menu(menu)
    {}

    int id() const { return m_id; }
    void enable(bool on = true)
    {
        m_enabled = on;
        m_enableSet = true;
    }
    void setCheck(bool on = true)
    {
        m_checked = on;
        m_checkSet = true;
    }
    void setText(const QString& text)
    {
        m_text = text;
        m_textSet = true;
    }

    // The menu entry being updated and its menu; null for buttons and accelerators. An update
    // handler may replace the entry (the recent-file list does).
    QAction* action() const { return m_action; }
    QMenu* menu() const { return m_menu; }

    bool enableSet() const { return m_enableSet; }
    bool enabled() const { return m_enabled; }
    bool checkSet() const { return m_checkSet; }
    bool checked() const { return m_checked; }
    bool textSet() const { return m_textSet; }
    const QString& text() const { return m_text; }

private:
    int m_id;
    QAction* m_action;
    QMenu* m_menu;
    bool m_enabled = false, m_enableSet = false;
    bool m_checked = false, m_checkSet = false;
    bool m_textSet = false;
    QString m_text;
};

// One line of a command map: a command handler or an update handler for the ids first..last.
struct CommandEntry {
    enum Kind { Command, Update };
    Kind kind;
    int first, last;
    void (*command)(CommandTarget*, int id);
    void (*update)(CommandTarget*, CommandUpdate&);

    bool covers(int id) const { return id >= first && id <= last; }
};

struct CommandMap {
    const CommandMap* base;  // null for the root map
    std::vector<CommandEntry> entries;
};

namespace detail {
template <typename M>
struct MemberOf;
template <typename C, typename R, typename... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};
}  // namespace detail

// Map entries from member functions: a command handler takes nothing or the command's id, an
// update handler takes the CommandUpdate.
template <auto Handler>
CommandEntry onCommand(int id, int last = 0)
{
    using C = typename detail::MemberOf<decltype(Handler)>::Class;
    return {CommandEntry::Command, id, last ? last : id,
            [](CommandTarget* t, int commandId) {
                if constexpr (std::is_invocable_v<decltype(Handler), C*, int>)
                    (static_cast<C*>(t)->*Handler)(commandId);
                else
                    (static_cast<C*>(t)->*Handler)();
            },
            nullptr};
}
template <auto Handler>
CommandEntry onCommandRange(int first, int last)
{
    return onCommand<Handler>(first, last);
}
template <auto Handler>
CommandEntry onUpdate(int id, int last = 0)
{
    using C = typename detail::MemberOf<decltype(Handler)>::Class;
    return {CommandEntry::Update, id, last ? last : id, nullptr,
            [](CommandTarget* t, CommandUpdate& u) { (static_cast<C*>(t)->*Handler)(u); }};
}
template <auto Handler>
CommandEntry onUpdateRange(int first, int last)
{
    return onUpdate<Handler>(first, last);
}

class CommandTarget : public Object {
public:
    FW_DECLARE_RUNTIME_CLASS()

    // The root map: empty. Every class with handlers of its own has a map chaining to its base's.
    static const CommandMap& classCommandMap();
    virtual const CommandMap& commandMap() const { return classCommandMap(); }

    // The first command entry for `id` in the map chain, or null.
    const CommandEntry* findCommand(int id) const;
    const CommandEntry* findUpdate(int id) const;

    // Runs the handler of `id` if this target's maps name it; false when they do not.
    virtual bool handleCommand(int id);
    // Runs the update handler of `id` if there is one; false when there is none.
    virtual bool handleUpdate(CommandUpdate& update);
};

}  // namespace fw

// In the class body of a class whose map has entries of its own.
#define FW_DECLARE_COMMAND_MAP()                                                                   \
public:                                                                                            \
    static const fw::CommandMap& classCommandMap();                                                \
    const fw::CommandMap& commandMap() const override { return classCommandMap(); }

// In one source file: FW_BEGIN_COMMAND_MAP(CQnDoc, RichEditDocument) entries... FW_END_COMMAND_MAP
#define FW_BEGIN_COMMAND_MAP(Class, Base)                                                          \
    const fw::CommandMap& Class::classCommandMap()                                                 \
    {                                                                                              \
        static const fw::CommandMap map                                                            \
        {                                                                                          \
            &Base::classCommandMap(),                                                              \
            {
#define FW_END_COMMAND_MAP()                                                                       \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    return map;                                                                                    \
    }
