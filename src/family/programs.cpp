/*
 * Runs the look-ups that need more than a descriptor: each takes the name of the field to fill and
 * the data context, and answers true when something was chosen or made. getbuex2 goes from the
 * text in acctloc to a folder, then to a buexp there, and falls back on the buexp the context
 * knows. Both list programs put a Reselect guard on the stack before they open anything, so the
 * selection is restored on each way out. addFamilyPrograms binds the functions to the names by
 * which the registry reaches them.
 */
#include "family/programs.h"

#include "data/paths.h"
#include "data/value.h"
#include "family/counters.h"
#include "family/pickers.h"
#include "ui/dispatcher.h"
#include "ui/prompter.h"
#include "xbase/table.h"

namespace tb::family {

namespace {

// Selects the caller's table again when it goes out of scope.
struct Reselect {
    data::Session* session;
    std::string alias;
    explicit Reselect(data::Session* s) : session(s), alias(s ? s->selectedAlias() : "") {}
    ~Reselect() {
        if (session && (alias.empty() || session->isOpen(alias))) session->select(alias);
    }
};

}  // namespace

std::optional<std::string> accountingFolderText(const ui::DataContext& ctx) {
    if (!ctx.paths) return std::nullopt;
    const auto file = data::findNoCase(ctx.paths->dataFolder(), "acctloc.dbf");
    if (!file) return std::nullopt;
    std::string text;
    {
        auto table = xbase::Table::open(*file, xbase::OpenMode::Shared);
        const int f = table->fieldIndex("filesel");
        if (f < 0) return std::nullopt;
        // Deleted records are passed over, so the text comes from the first live one; if there is
        // none it stays empty.
        for (uint32_t r = 1; r <= table->recordCount(); ++r) {
            const xbase::Record rec = table->read(r);
            if (rec.deleted()) continue;
            text = table->get(rec, f).asText();
            break;
        }
    }
    text = data::trim(text);
    // No folder named: not the root of the drive.
    if (text.empty()) return std::nullopt;
    if (text.back() != '\\') text += '\\';
    // The cut comes after the backslash is added, so a 45-character folder becomes 46 characters
    // and loses the backslash again.
    return data::trim(text.substr(0, 45));
}

bool getbuex2(const QString& popfield, const ui::DataContext& ctx) {
    if (!ctx.session || !ctx.paths) return false;
    Reselect keep(ctx.session);
    try {
        std::optional<std::filesystem::path> accounts;
        if (auto folder = accountingFolderText(ctx))
            accounts = data::findNoCase(ctx.paths->resolve(*folder), "buexp.dbf");
        if (accounts) {
            // A caller's own cursor under the alias is listed as it stands and kept.
            const bool opened = !ctx.session->isOpen("buexp");
            if (opened) ctx.session->open("buexp", *accounts);
            // Declared after keep and so destroyed first: the list's table is closed before the
            // caller's alias is selected again, also when the picker throws.
            struct Close {
                data::Session& s;
                bool opened;
                ~Close() {
                    if (opened) s.close("buexp");
                }
            } close{*ctx.session, opened};
            return ui::runPicker(buex2Form(), popfield, ctx);
        }
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }
    // Reached only when no accounting buexp was found; one that fails to open ends in the catch
    // above.
    if (ui::tableExists(QStringLiteral("buexp"), ctx))
        return ui::openPicker(QStringLiteral("getbuexp"), popfield, ctx);
    ui::prompter().waitKey(kNoAccountingData);
    return false;
}

bool vcodepop(const QString& popfield, const ui::DataContext& ctx) {
    if (!ctx.paths || ctx.paths->hasMarker(data::Marker::nopopk)) return false;
    if (!data::findNoCase(ctx.paths->markerFolder(data::Marker::nopopk), "vemtab.dbf"))
        return false;
    Reselect keep(ctx.session);
    return ui::openPicker(QStringLiteral("getvcode"), popfield, ctx);
}

void addFamilyPrograms(ui::PickerRegistry& registry) {
    registry.addProgram(QStringLiteral("getbuex2"), &getbuex2);
    registry.addProgram(QStringLiteral("vcodepop"), &vcodepop);
    registry.addProgram(QStringLiteral("culvass"), [](const QString&, const ui::DataContext& ctx) {
        return culvass(ctx).has_value();
    });
    registry.addProgram(QStringLiteral("guardass"), [](const QString&, const ui::DataContext& ctx) {
        return guardass(ctx).has_value();
    });
}

}  // namespace tb::family
