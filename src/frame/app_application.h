// The application object `app_application`: its settings, the main menu and the Go menu
// it installs on the main window, and the framework actions behind their bars.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "frame/app_context.h"
#include "frame/favorites.h"
#include "frame/menu_tree.h"
#include "ui/menu_registry.h"
#include "ui/splash.h"

class QPrinter;

namespace tb::frame {

inline constexpr const char* kAppCaption = "Tollbrook 9.0 by Fernlakes, Inc.";
inline constexpr const char* kCompany = "Fernlakes, Inc.";
inline constexpr const char* kFeatureNotAvailable = "Feature not available.";
inline constexpr const char* kCheckdata = "Checkdata.EXE";

// The settings the application object carries.
struct AppSettings {
    QString caption = kAppCaption;
    QString projectName = kAppCaption;
    QString company = kCompany;
    QString startupMenu = "nqxbv9_main";
    QString goMenu = "nqxbv9_go";
    QString icon = "trffc06.ico";
    QString helpFile;  // none: the Help bar is unavailable
    bool aboutBox = true;
    bool startupForm = true;
    bool favorites = true;
    bool startupToolbar = true;
    bool userPreferences = false;
    bool removeUnavailable = false;  // unavailable framework bars are disabled, not removed
};

ui::AppInfo appInfo(const AppSettings& s);

// The data session of the active window's form (an entry or report form); the common
// session when the active window is neither or none is active.
data::Session* activeSession(ui::MainWindow& w);

// Menu action name of a bar ("form:sign", "fw:gotop").
QString actionName(const MenuNode& node);

class Application : public QObject {
    Q_OBJECT
  public:
    explicit Application(AppContext ctx, QObject* parent = nullptr);
    ~Application() override;

    // The one application object of the run, nullptr when none exists.
    static Application* instance();

    const AppSettings& settings() const { return config; }
    AppContext& context() { return ctx; }
    QPrinter& printer();

    // Installs the main menu and the Go menu on the main window and registers the bars.
    void install();
    // The bar tree as installed (favourites included).
    const std::vector<MenuNode>& tree() const { return bars; }
    // Runs a bar by its action name; unknown names get "Feature not available.".
    void run(const QString& action);

    void featureNotAvailable();
    // Errors no form trapped: logged and shown.
    void reportError(const QString& where, const std::exception& e);

    Favorites& favorites() { return favs; }
    // The application's bars (forms and programs) with their caption paths.
    std::vector<std::pair<QString, QString>> documents(const QString& padFilter = {}) const;

  private:
    void registerFramework();
    void registerGoMenu();
    void addFavoriteBars();
    std::vector<ui::MenuItem> convert(const std::vector<MenuNode>& nodes) const;
    bool enabledFor(const MenuNode& node) const;
    void runTarget(const MenuNode& node);
    void startCheckdata();

    AppContext ctx;
    AppSettings config;
    Favorites favs;
    std::vector<MenuNode> bars;
    std::map<QString, MenuNode> byAction;
    std::map<QString, std::function<void()>> framework;
    std::unique_ptr<QPrinter> programPrinter;
};

}  // namespace tb::frame
