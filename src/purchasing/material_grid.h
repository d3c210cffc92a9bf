// The materials grid of a sign (and of a maintenance job): the usage lines `rsal` of the
// parent's current record in nine columns, the item look-up when the Material or Location
// cell is left, and the menu operations (add, remove, duplicate, edit in `rsala`). What a
// line posts to its item, and the stamp of a sign item, are the usage posting's
// (rules/stock.h), at the form's save: a line removed gives back what it posted. A line
// the menu added (and saved) is deleted again by the form's Revert while it has no item.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rules/sign_rules.h"
#include "ui/detail_grid.h"

namespace tb::rules {
class UsagePosting;
}

namespace tb::purchasing {

// The layout file both materials grids share, and its variables.
inline const QString kMaterialLayout = QStringLiteral("NQXBG1");
inline const QString kMaterialOrder = QStringLiteral("BGRID1O");
inline const QString kMaterialWidth = QStringLiteral("BGRID1W");
inline const QString kMaterialStatus = QStringLiteral("Press F10 for a popup of valid Materials");

// The fields a duplicated line copies.
const std::vector<std::string>& duplicatedLineFields();

// A field a new line takes: from the parent, or from the table named by alias.
struct TakenField {
    std::string line;
    std::string source;
    std::string alias{};  // empty: the parent
};

struct MaterialGridSetup {
    QString name = QStringLiteral("Grid1");
    std::string parent = "sign";
    std::string parentField = "sign_id";
    std::string childField = "signnum";
    std::string childTag = "signnum";
    // The job's page shows Comments (column 7) before Description (column 8); the layout
    // file is applied by column number on both grids.
    bool commentsFirst = false;
    QString jobHeader = QStringLiteral("Maint. ID");  // the maintenance ID's column
    // What a new line takes, after the link and today's date.
    std::vector<TakenField> fromParent = {{"route_no", "route_no"}, {"roadname", "road_name"}};
    // What a duplicated line copies.
    std::vector<std::string> duplicated = duplicatedLineFields();
    // The Material look-up also dates the line today.
    bool lookUpDatesToday = false;
    // What a sign item's line does with the sign's size, sheeting and blank material.
    rules::FaceFields faces = rules::FaceFields::WhereBlank;
    // Opens the linked edit form on the current line (`rsala` by its name).
    std::function<void()> openEditor{};
};

ui::DetailGridConfig materialGridConfig(const MaterialGridSetup& setup);

// The item look-up of a line (`raw`, tag rtag). Material: the line's item at its location,
// else the item's next location in key order; takes the location, cost (the average cost),
// vendor, units, description, size, sheeting and blank material, and a quantity of 1 for
// one of 0. Location: the same search, taking location, cost, vendor, units and
// description. FirstLocation (the line editor): the item's first location, taking what
// Location takes. False (nothing taken) when the item has no record.
enum class ItemLookUp { Material, Location, FirstLocation };
bool lookUpItem(data::Cursor& line, data::Cursor& raw, ItemLookUp how);

// The grid: the columns with the item look-up on leaving Material and Location (when the
// cell's value changed since it was entered).
class MaterialGrid : public ui::DetailGrid {
    Q_OBJECT
  public:
    explicit MaterialGrid(const MaterialGridSetup& setup, const ui::DataContext& ctx,
                          QWidget* parent = nullptr);
    const MaterialGridSetup& setup() const { return setup_; }
    // The menu operations of this grid.
    ui::DetailOps ops() const;
    // Shows the lines of the parent's record and posts them at each save of the session
    // (signs: the open sign table the stamps go to).
    std::shared_ptr<rules::UsagePosting> followAndPost(data::Session& s, data::Cursor& signs);

  private:
    void leftItem(ItemLookUp how, const char* field);
    MaterialGridSetup setup_;
    ui::DataContext ctx_;
    std::string entered_;  // the cell's value when it was entered
};

}  // namespace tb::purchasing
