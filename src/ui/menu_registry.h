// The menu bar as data: pads and items with caption, shortcut, status-bar text and
// the name of the action they run. Actions are registered by name.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace tb::ui {

struct MenuItem {
    QString caption{};              // "&" marks the hot-key letter, as in "&Data Entry"
    QString action{};               // registered action name; empty for a submenu
    QString status{};               // status-bar message
    QString shortcut{};             // key sequence the item answers ("Ctrl+Z", "Alt+A")
    QString shortcutText{};         // shown beside the caption when it differs ("ALT+A")
    std::vector<MenuItem> items{};  // submenu items
    bool separatorAfter = false;
    std::function<bool()> enabled{};  // asked each time the menu opens; empty: always
    bool listsWindows = false;        // a pad that lists the open windows below its items
};

// A pad of the bar is a MenuItem with items.
using MenuPad = MenuItem;

class ActionRegistry {
  public:
    using Action = std::function<void()>;
    void add(const QString& name, Action action) { actions[name] = std::move(action); }
    bool has(const QString& name) const { return actions.count(name) != 0; }
    // False when no action of that name is registered.
    bool run(const QString& name) const {
        auto it = actions.find(name);
        if (it == actions.end() || !it->second) return false;
        it->second();
        return true;
    }

  private:
    std::map<QString, Action> actions;
};

}  // namespace tb::ui
