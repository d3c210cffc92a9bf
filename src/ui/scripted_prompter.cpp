/*
 * Stands in for real dialogs by recording each request and answering it from a queue of replies.
 * Constructing a ScriptedPrompter installs it and destroying it puts the earlier prompter back, so
 * nested ones must be destroyed in reverse order. Where an answer is needed, the request is
 * recorded first and next() then takes one reply from the front. A reply of the wrong type is used
 * up as well, so the script must follow the order of the requests.
 */
#include "ui/scripted_prompter.h"

#include <QPrinter>

namespace tb::ui {

namespace {

class ScriptedProgress : public Progress {
  public:
    // The log belongs to the prompter, so a progress object must not outlive it.
    explicit ScriptedProgress(QStringList* log) : log(log) {}
    void setValue(int v) override { log->append(QStringLiteral("value %1").arg(v)); }
    void setText(const QString& t) override { log->append(QStringLiteral("text ") + t); }
    bool cancelled() const override { return false; }

  private:
    QStringList* log;
};

}  // namespace

ScriptedPrompter::ScriptedPrompter() : previous(installedPrompter()) { setPrompter(this); }

ScriptedPrompter::~ScriptedPrompter() { setPrompter(previous); }

// False means the script has run out and out is untouched; callers then use a default.
bool ScriptedPrompter::next(Reply& out) {
    if (script.empty()) return false;
    out = std::move(script.front());
    script.pop_front();
    return true;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const Shown& s : shown)
        if (s.kind == Shown::Kind::Message || s.kind == Shown::Kind::Wait) out.append(s.text);
    return out;
}

Answer ScriptedPrompter::message(const MessageSpec& req) {
    shown.push_back(
        {Shown::Kind::Message, req.text, req.title, req.buttons, req.icon, WaitKind::Key});
    Reply r;
    if (next(r)) {
        if (auto* a = std::get_if<Answer>(&r)) return *a;
        if (std::holds_alternative<Cancel>(r)) return escapeAnswer(req.buttons);
    }
    // Reached when the script is empty or the reply is neither an Answer nor a Cancel, such as a
    // QString.
    return defaultAnswer(req.buttons, req.defaultButton);
}

int ScriptedPrompter::wait(const WaitSpec& req) {
    shown.push_back({Shown::Kind::Wait, req.text, QString(), Buttons::Ok, Icon::None, req.kind});
    // A NoWait window takes no reply, so a script holds nothing for it.
    if (req.kind == WaitKind::NoWait) return 0;
    Reply r;
    if (next(r))
        if (auto* k = std::get_if<int>(&r)) return *k;
    return 0;
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& title,
                                               const QString& initial) {
    shown.push_back({Shown::Kind::Input, prompt, title, Buttons::OkCancel, Icon::None, {}});
    Reply r;
    // An empty script accepts the initial text, while a Cancel or a reply that is not text gives
    // nullopt.
    if (!next(r)) return initial;
    if (auto* s = std::get_if<QString>(&r)) return *s;
    return std::nullopt;
}

QString ScriptedPrompter::file(const FileSpec& req) {
    shown.push_back(
        {Shown::Kind::File, req.caption, req.filter, Buttons::OkCancel, Icon::None, {}});
    Reply r;
    if (next(r))
        if (auto* s = std::get_if<QString>(&r)) return *s;
    return QString();
}

QString ScriptedPrompter::folder(const QString& caption, const QString& start) {
    shown.push_back({Shown::Kind::Folder, caption, start, Buttons::OkCancel, Icon::None, {}});
    Reply r;
    if (next(r))
        if (auto* s = std::get_if<QString>(&r)) return *s;
    return QString();
}

bool ScriptedPrompter::printer(QPrinter*) {
    shown.push_back(
        {Shown::Kind::Printer, QString(), QString(), Buttons::OkCancel, Icon::None, {}});
    Reply r;
    if (next(r))
        if (auto* b = std::get_if<bool>(&r)) return *b;
    // Without a scripted bool the printer choice counts as refused.
    return false;
}

std::unique_ptr<Progress> ScriptedPrompter::progress(const QString& title, int maximum) {
    shown.push_back(
        {Shown::Kind::Progress, title, QString::number(maximum), Buttons::Ok, Icon::None, {}});
    return std::make_unique<ScriptedProgress>(&progressLog);
}

}  // namespace tb::ui
