// A prompter for tests: answers from a script in order and records what was shown.
#pragma once

#include <QString>
#include <deque>
#include <variant>
#include <vector>

#include "ui/prompter.h"

namespace tb::ui {

struct Shown {
    enum class Kind { Message, Wait, Input, File, Folder, Printer, Progress };
    Kind kind = Kind::Message;
    QString text;  // message, wait text, prompt, caption or progress title
    QString title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    WaitKind wait = WaitKind::Key;
};

class ScriptedPrompter : public Prompter {
  public:
    // A scripted reply: an answer for a box, a key for a wait window, a text for
    // input/file/folder (std::nullopt-like cancel is Cancel), a bool for the printer.
    struct Cancel {};
    using Reply = std::variant<Answer, int, QString, bool, Cancel>;

    // Installs itself as the program's prompter while it lives.
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    ScriptedPrompter& then(Reply r) {
        script.push_back(std::move(r));
        return *this;
    }
    size_t pending() const { return script.size(); }

    std::vector<Shown> shown;
    // Texts of all message boxes and wait windows, in order.
    QStringList texts() const;
    bool showed(const QString& text) const { return texts().contains(text); }
    void clear() { shown.clear(); }

    using Prompter::message;
    Answer message(const MessageSpec& req) override;
    int wait(const WaitSpec& req) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override;
    QString file(const FileSpec& req) override;
    QString folder(const QString& caption, const QString& start) override;
    bool printer(QPrinter* printer) override;
    std::unique_ptr<Progress> progress(const QString& title, int maximum) override;

    // Progress calls are recorded as texts ("value 3", "text ...").
    QStringList progressLog;

  private:
    bool next(Reply& out);
    std::deque<Reply> script;
    Prompter* previous = nullptr;
};

}  // namespace tb::ui
