/*
 * Shows a splash window for a minimum time and builds an about box, both with the same header made
 * from AppInfo. start() clears the interruption flag and starts the clock, and waitMinimum() later
 * waits out what is left of the time while still handling events. A key press or click sets
 * broken, which ends a running wait or makes a later one return at once.
 */
#include "ui/splash.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/error_boundary.h"

namespace tb::ui {

namespace {
void fillHeader(QVBoxLayout* box, const AppInfo& info) {
    auto* title = new QLabel(info.caption);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    box->addWidget(title);
    box->addWidget(new QLabel(info.company));
    // Version and rights are left out when empty, so they leave no blank row.
    if (!info.version.isEmpty()) box->addWidget(new QLabel(info.version));
    if (!info.rights.isEmpty()) box->addWidget(new QLabel(info.rights));
}
}  // namespace

SplashWindow::SplashWindow(const AppInfo& info, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setWindowTitle(info.caption);
    if (!info.icon.isEmpty()) setWindowIcon(QIcon(info.icon));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(24, 24, 24, 24);
    fillHeader(box, info);
    adjustSize();
}

void SplashWindow::start() {
    broken = false;
    // move() sets the top left corner, so the window's own centre is taken off the screen's
    // centre.
    if (QScreen* s = QApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    show();
    raise();
    clock.start();
}

void SplashWindow::waitMinimum(int ms) {
    if (!clock.isValid()) clock.start();
    // Time spent since start() counts towards the minimum: with ms 3000 and 1200 already gone,
    // 1800 are left to wait.
    qint64 left = ms - clock.elapsed();
    if (left <= 0 || broken) return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(int(left));
    // Keys and clicks anywhere end the wait.
    qApp->installEventFilter(this);
    while (!broken && timer.isActive()) loop.processEvents(QEventLoop::WaitForMoreEvents);
    // The filter sees events of the whole application, so it must go after the wait or it would go
    // on swallowing keys and clicks.
    qApp->removeEventFilter(this);
}

bool SplashWindow::eventFilter(QObject*, QEvent* e) try {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) {
        broken = true;
        // True stops the event here, so the key or click that ends the wait does not also act on a
        // widget.
        return true;
    }
    return false;
} catch (...) {
    return handlerFailed(this);
}

void SplashWindow::keyPressEvent(QKeyEvent*) try { broken = true; } catch (...) {
    handlerFailed(this);
}
void SplashWindow::mousePressEvent(QMouseEvent*) try { broken = true; } catch (...) {
    handlerFailed(this);
}

AboutBox::AboutBox(const AppInfo& info, const QString& owner, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About ") + info.caption);
    if (!info.icon.isEmpty()) setWindowIcon(QIcon(info.icon));
    auto* box = new QVBoxLayout(this);
    fillHeader(box, info);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Release Date"), new QLabel(QStringLiteral("10/23/15")));
    auto* ownerBox = new QLineEdit(owner);
    ownerBox->setObjectName(QStringLiteral("owner"));
    ownerBox->setEnabled(false);
    form->addRow(QString(), ownerBox);
    box->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    box->addWidget(buttons);
}

}  // namespace tb::ui
