/*
 * Keeps one path in a one-field table so that it outlasts the session. The table is opened, and
 * created if need be, before anything else, because reading and saving both work on the cursor
 * that opening returns. Checking a path against the disk is a separate step that does not touch
 * the table.
 */
#include "frame/xlsfile.h"

#include "data/commit.h"
#include "data/paths.h"
#include "data/session.h"
#include "ui/data_context.h"
#include "ui/prompter.h"

namespace tb::frame {

TableDef xlsfileTable() {
    TableDef t;
    t.name = "xlsfile";
    t.update = UpdateSpec{410, "cfi", UpdateRule::CreateMissing};
    t.folder = FolderVar::CFI;
    t.fields = {xbase::field("FILENAME", 'C', 254)};
    t.reindexed = false;
    return t;
}

data::Cursor& openXlsfile(data::Session& session, const std::filesystem::path& dataFolder) {
    std::filesystem::path file = dataFolder / "xlsfile.dbf";
    // Letter case is ignored here, so an existing XLSFILE.DBF is opened where file names are
    // case-sensitive, instead of a second table being created beside it.
    if (auto found = data::findNoCase(dataFolder, "xlsfile.dbf")) {
        file = *found;
    } else {
        xbase::Table::create(file, xlsfileTable().fields)->close();
    }
    data::Cursor& c = session.open("xlsfile", file);
    c.setBuffering(data::Buffering::Table);
    c.goTop();
    return c;
}

std::string rememberedTable(data::Cursor& xlsfile) {
    if (xlsfile.eof() && !xlsfile.goTop()) return {};
    return data::trimRight(xlsfile.text("filename"));
}

bool rememberTable(data::Cursor& xlsfile, const std::string& path) {
    // A record is added only when none can be reached; later saves overwrite it, which keeps the
    // table at one record.
    if (xlsfile.eof() && !xlsfile.goTop()) xlsfile.append();
    int f = xlsfile.fieldIndex("filename");
    size_t width = f >= 0 ? xlsfile.fields()[static_cast<size_t>(f)].length : 0;
    xlsfile.replace("filename", data::Value::text(data::padRight(path, width)));
    return data::commitCursor(xlsfile, &ui::prompts()).ok;
}

std::optional<std::filesystem::path> findExportTable(const std::string& infile,
                                                     ui::Prompter& prompter) {
    std::string name = data::trimRight(infile);
    if (!name.empty()) {
        std::error_code ec;
        std::filesystem::path p = data::nativePath(name);
        if (std::filesystem::is_regular_file(p, ec)) return p;
        // A bare file name has no parent path, so the current directory is searched. Only the last
        // part of the path is matched without regard to case.
        std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : ".";
        if (auto found = data::findNoCase(folder, p.filename().string());
            found && std::filesystem::is_regular_file(*found, ec))
            return *found;
    }
    prompter.waitKey(QStringLiteral("Can not find that table"));
    return std::nullopt;
}

}  // namespace tb::frame
