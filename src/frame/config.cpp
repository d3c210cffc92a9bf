/*
 * Declares the start variables, fills them from the control file or from defaults, and writes them
 * back. Restoring reads the file, assigns its values and then applies the start rules, which
 * therefore override what was saved.
 */
#include "frame/config.h"

#include "data/variables.h"
#include "xbase/memvar.h"

namespace tb::frame {

namespace {

const std::vector<std::string> kFolderVars = {"cfb", "cfc", "cfs", "cfg", "cfi", "cfbu",
                                              "cff", "cft", "cfm", "cfv", "cfz"};

}  // namespace

const std::vector<std::string>& trimmedControlVariables() {
    // Built once, on the first call: the folder variables followed by four more. cfinvloc is not
    // among them, so its ten blanks survive the trimming.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = kFolderVars;
        for (const char* s : {"cfsysdir", "cfsysdrv", "cfbakdrv", "cfprndev"}) n.emplace_back(s);
        return n;
    }();
    return names;
}

void declareStartVariables(data::Variables& vars) {
    for (const char* n :
         {"cfsysdrv", "cfsysdir",  "cfi",      "cfb",       "cfc",    "cfs",     "cfg",
          "cfbu",     "cff",       "cft",      "cfm",       "cfv",    "cfz",     "cfbakdrv",
          "cfprndev", "cfcompany", "cfinvloc", "cfsysdate", "cfcity", "cfstate", "cfzip",
          "cftwp",    "errstat",   "sendtop",  "zpword",    "zvrelmo"}) {
        vars.declare(n);
    }
    vars.declare("popfield1", data::Value::text(" "));
    vars.setText("popfield1", " ");
}

void applyControlRules(data::Variables& vars, bool hadInvloc, data::Date today) {
    if (!hadInvloc) vars.setText("cfinvloc", std::string(10, ' '));
    for (const std::string& n : trimmedControlVariables()) {
        // The type is checked because a restored variable has whatever type the file gave it.
        if (vars.exists(n) && vars.get(n).isText()) vars.setText(n, data::trimRight(vars.text(n)));
    }
    vars.setDate("cfsysdate", today);
}

void restoreControl(data::Variables& vars, const std::filesystem::path& controlFile,
                    data::Date today) {
    std::vector<std::pair<std::string, data::Value>> restored;
    bool hadInvloc = false;
    for (xbase::MemVar& v : xbase::restoreMemVars(controlFile)) {
        // Lowered first, so a name stored as CFINVLOC still counts as cfinvloc in the test below.
        std::string name = data::lower(v.name);
        hadInvloc = hadInvloc || name == "cfinvloc";
        restored.emplace_back(std::move(name), std::move(v.value));
    }
    // Assigned only after the whole file has been read, so a read error leaves vars as they were.
    vars.assign(restored);
    applyControlRules(vars, hadInvloc, today);
}

void setDefaultConfiguration(data::Variables& vars, const std::string& company) {
    vars.setText("cfcompany", company);
    for (const char* n : {"cfaddr1", "cfaddr2", "cfphone", "cffax", "cfsysdrv", "cfsysdir",
                          "cfbakdrv", "cfprndev"}) {
        vars.setText(n, "");
    }
    for (const std::string& n : kFolderVars) vars.setText(n, kDefaultDataFolder);
    vars.setText("cfinvloc", std::string(10, ' '));
}

void saveControl(const data::Variables& vars, const std::filesystem::path& controlFile) {
    std::vector<xbase::MemVar> out;
    // The pattern picks by name, so errstat or popfield1 stay out. A saved cfsysdate does no harm,
    // as the next restore sets it to that day's date.
    for (auto& [name, value] : vars.collect("cf*")) out.push_back({name, value});
    xbase::saveMemVars(controlFile, out);
}

}  // namespace tb::frame
