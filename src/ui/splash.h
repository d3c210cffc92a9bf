// Splash and about box of the application: caption, company, version and rights notice.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>

namespace tb::ui {

struct AppInfo {
    QString caption;  // "Tollbrook 9.0 by Fernlakes, Inc."
    QString company;  // "Fernlakes, Inc."
    QString version;
    QString rights;
    QString icon;  // icon file, may be empty
};

class SplashWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SplashWindow(const AppInfo& info, QWidget* parent = nullptr);
    // Shows the window and starts its clock.
    void start();
    // Waits until ms have passed since start(); a key press or a click ends the wait early.
    void waitMinimum(int ms);
    bool interrupted() const { return broken; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QElapsedTimer clock;
    bool broken = false;
};

class AboutBox : public QDialog {
    Q_OBJECT
  public:
    // owner: the installation's owner (cfcompany), shown in a disabled box.
    AboutBox(const AppInfo& info, const QString& owner, QWidget* parent = nullptr);
};

}  // namespace tb::ui
