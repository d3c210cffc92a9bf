// The helpers of the journeys: rows of a table read back, focus, typing, keys and clicks
// as a user gives them, and the next picker's choice.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <utility>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "ui/detail_grid.h"
#include "ui/grid.h"
#include "ui/picker.h"
#include "ui/prompter.h"
#include "xbase/index_check.h"
#include "xbase/table.h"

namespace e2e {

using tb::xbase::OpenMode;
using tb::xbase::Table;

class Journey : public ProgramRun {
  public:
    // The rows of a table in the data folder, each as field name -> trimmed text.
    std::vector<std::map<std::string, std::string>> rows(const char* table) {
        std::vector<std::map<std::string, std::string>> out;
        auto t = Table::open(dataFolder() / (std::string(table) + ".dbf"), OpenMode::ReadOnly);
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            const tb::xbase::Record rec = t->read(r);
            std::map<std::string, std::string> row;
            for (size_t f = 0; f < t->fields().size(); ++f) {
                const tb::xbase::Value v = t->get(rec, int(f));
                std::string s;
                if (v.isText())
                    s = tb::data::trimRight(v.asText());
                else if (v.isNumeric())
                    s = std::to_string(int64_t(v.asDouble()));
                row[tb::data::lower(t->fields()[f].name)] = s;
            }
            out.push_back(std::move(row));
        }
        return out;
    }
    void expectIndexesSound(const fs::path& table) {
        std::ostringstream out;
        EXPECT_TRUE(tb::xbase::checkIndexes(table, out)) << table << ": " << out.str();
    }
    // Focus as a click gives it: the main window active, the control focused.
    void focus(QWidget* w) {
        QApplication::setActiveWindow(&window());
        w->setFocus(Qt::MouseFocusReason);
        settle();
        const QString name = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        ASSERT_TRUE(waitUntil([w] { return QApplication::focusWidget() == w; },
                              "the focus on " + name.toStdString()));
    }
    void type(QWidget* box, const QString& text) {
        focus(box);
        if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
        QTest::keyClicks(box, text);
    }
    void press(QWidget* box, int key) {
        focus(box);
        QTest::keyClick(box, Qt::Key(key));
    }
    // A mouse click: the button takes the focus (what was typed is kept) and runs.
    void click(QPushButton* b) {
        QApplication::setActiveWindow(b->window());
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    // The report form m writes its PDF under the name it presets and exits; that name.
    static QString pdfToPreset(QWidget* m) {
        auto* name = m->findChild<QLineEdit*>("pdffilename");
        if (!name) {
            ADD_FAILURE() << "no PDF name on " << m->windowTitle().toStdString();
            return {};
        }
        const QString preset = name->text();
        m->findChild<QPushButton*>("Command3")->click();  // Create File
        if (auto* exit = m->findChild<QPushButton*>("cmdexit")) exit->click();
        return preset;
    }
    // The next modal form, a report form, does so; preset gets the name.
    void whenPdfToPreset(QString& preset) {
        whenModal([&preset](QWidget* m) { preset = pdfToPreset(m); });
    }
    // The grid's shortcut menu entry n, as the user chooses it.
    void menu(tb::ui::DetailGrid* g, int bar) {
        QMenu* m = g->shortcutMenu(g);
        m->actions()[bar - 1]->trigger();
        delete m;
        settle();
    }
    // Types text into the cell of field on row and leaves it with Tab.
    void typeIn(tb::ui::DetailGrid* g, int row, const char* field, const QString& text) {
        focus(g);
        QModelIndex idx = g->model()->index(row, g->columnOf(field));
        g->setCurrentIndex(idx);
        g->edit(idx);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != g) << field;
        if (auto* line = qobject_cast<QLineEdit*>(editor)) line->clear();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
        settle();
    }
    // A key as the user presses it, to whatever has the focus (an open pad first).
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* to = QApplication::activePopupWidget();
        if (!to) to = QApplication::focusWidget();
        if (!to) to = &window();
        QTest::keyClick(to, Qt::Key(k), m);
        // A pad opened stays open (settling closes pads).
        QCoreApplication::processEvents();
        if (!QApplication::activePopupWidget()) settle();
    }
    // The main window shown and active at the size given, a 1366 x 768 screen by default.
    void showAt(int width = 1366, int height = 768) {
        window().resize(width, height);
        window().show();
        QApplication::setActiveWindow(&window());
        settle();
    }
    // The next picker chooses the row whose first column reads key.
    void pickNext(const QString& key) {
        whenModal([key](QWidget* m) {
            auto* p = qobject_cast<tb::ui::Picker*>(m);
            ASSERT_NE(p, nullptr) << m->windowTitle().toStdString();
            QAbstractItemModel* model = p->list()->model();
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->index(r, 0).data().toString().trimmed() == key) {
                    p->list()->setCurrentIndex(model->index(r, 0));
                    QTest::keyClick(p->list(), Qt::Key_Return);
                    return;
                }
            }
            ADD_FAILURE() << "no row " << key.toStdString() << " in the picker";
            p->reject();
        });
    }
};

// While it lives: the program's own wait windows (which keep type-ahead), each one's text
// kept in waits, and the script for every other box.
class OwnWaitWindows : public tb::ui::Prompter {
  public:
    explicit OwnWaitWindows(tb::ui::ScriptedPrompter& scripted)
        : scripted_(scripted), previous_(tb::ui::installedPrompter()) {
        tb::ui::setPrompter(this);
    }
    ~OwnWaitWindows() override { tb::ui::setPrompter(previous_); }
    QStringList waits;

    using Prompter::message;
    tb::ui::Answer message(const tb::ui::MessageSpec& req) override {
        return scripted_.message(req);
    }
    int wait(const tb::ui::WaitSpec& req) override {
        waits << req.text;
        if (whenShown) QTimer::singleShot(0, std::exchange(whenShown, {}));
        tb::ui::setPrompter(nullptr);
        const int key = tb::ui::prompter().wait(req);
        tb::ui::setPrompter(this);
        taken.push_back(key);
        return key;
    }
    // Run once from within the next window's wait (keys typed once it shows).
    std::function<void()> whenShown;
    // The key each window that has closed took (0: none), in order.
    std::vector<int> taken;
    // A window still up.
    bool open() const { return size_t(waits.size()) > taken.size(); }
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& initial) override {
        return scripted_.input(prompt, title, initial);
    }
    QString file(const tb::ui::FileSpec& req) override { return scripted_.file(req); }
    QString folder(const QString& caption, const QString& start) override {
        return scripted_.folder(caption, start);
    }
    bool printer(QPrinter* p) override { return scripted_.printer(p); }
    std::unique_ptr<tb::ui::Progress> progress(const QString& title, int maximum) override {
        return scripted_.progress(title, maximum);
    }

  private:
    tb::ui::ScriptedPrompter& scripted_;
    tb::ui::Prompter* previous_;
};

// Chooses the entry of form's list name as a user does from the open list, and leaves it.
inline void choose(QWidget* form, const char* name, const QString& entry) {
    auto* list = form->findChild<QComboBox*>(name);
    ASSERT_NE(list, nullptr) << name;
    const int i = list->findText(entry);
    ASSERT_GE(i, 0) << entry.toStdString();
    list->setFocus(Qt::MouseFocusReason);
    list->setCurrentIndex(i);
    emit list->activated(i);
    QTest::keyClick(list, Qt::Key_Tab);
}

// The letters taken by more than one control shown in window now, each as "Alt+X on" the
// controls' captions or names.
inline QStringList accessKeyClashes(QWidget* window) {
    QStringList out;
    for (QChar c = u'A'; c <= u'Z'; c = QChar(c.unicode() + 1)) {
        const QList<QWidget*> on = tb::ui::accessKeyControls(window, c);
        if (on.size() < 2) continue;
        QStringList names;
        for (QWidget* w : on)
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                names << QString::fromStdString(tb::frame::plainCaption(b->text().toStdString()));
            else
                names << (w->objectName().isEmpty()
                              ? QString::fromLatin1(w->metaObject()->className())
                              : w->objectName());
        out << QStringLiteral("Alt+%1 on %2").arg(c).arg(names.join(QStringLiteral(", ")));
    }
    return out;
}

// A key as the keyboard gives it: the key and the text it types.
struct Stroke {
    int key;
    QString text;
};
inline Stroke stroke(int key) {
    switch (key) {
        case Qt::Key_Tab:
            return {key, QStringLiteral("\t")};
        case Qt::Key_Return:
            return {key, QStringLiteral("\r")};
        case Qt::Key_Escape:
            return {key, QString(QChar(0x1b))};
        default:
            return {key, QString(QChar(key)).toLower()};
    }
}
inline std::vector<Stroke> strokes(const std::vector<int>& keys) {
    std::vector<Stroke> out;
    for (int k : keys) out.push_back(stroke(k));
    return out;
}
inline std::vector<Stroke> strokes(const QString& text) {
    std::vector<Stroke> out;
    for (QChar c : text) out.push_back(stroke(c.toUpper().unicode()));
    return out;
}

// A typist at a steady pace: each key goes, when it is typed, to the window that has the
// keyboard, as the window system hands it over (the window passes it to its focused
// control). Keys typed while the program is busy queue up behind each other, in order.
class Typist : public QObject {
  public:
    Typist(std::vector<Stroke> keys, int msPerKey) : keys_(std::move(keys)), ms_(msPerKey) {}
    void start() {
        clock_.start();
        timer_ = startTimer(std::max(1, ms_ / 4), Qt::PreciseTimer);
        type();
    }
    bool done() const { return next_ >= keys_.size(); }

  protected:
    void timerEvent(QTimerEvent*) override { type(); }

  private:
    void type() {
        // Every key whose time has come, even when the program was busy at that time.
        const size_t due = size_t(clock_.elapsed() / std::max(1, ms_)) + 1;
        while (next_ < keys_.size() && next_ < due) post(keys_[next_++]);
        if (done() && timer_) {
            killTimer(timer_);
            timer_ = 0;
        }
    }
    static void post(const Stroke& s) {
        QWindow* to = QGuiApplication::focusWindow();
        if (!to || to->flags().testFlag(Qt::ToolTip)) {
            QWidget* w = QApplication::activeWindow();
            to = w ? w->windowHandle() : nullptr;
        }
        if (!to) {
            ADD_FAILURE() << "no window has the keyboard";
            return;
        }
        QCoreApplication::postEvent(to,
                                    new QKeyEvent(QEvent::KeyPress, s.key, Qt::NoModifier, s.text));
        QCoreApplication::postEvent(
            to, new QKeyEvent(QEvent::KeyRelease, s.key, Qt::NoModifier, s.text));
    }
    std::vector<Stroke> keys_;
    int ms_;
    size_t next_ = 0;
    int timer_ = 0;
    QElapsedTimer clock_;
};

// Keys as the window system queues them: all on their way before the first is handled.
inline void typeAhead(QWidget* to, const std::vector<int>& keys) {
    for (int key : keys) {
        const QString text = key == Qt::Key_Tab ? QStringLiteral("\t") : QString(QChar(key));
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(to,
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
}

}  // namespace e2e
