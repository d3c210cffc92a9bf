// The inventory ledger journey through the menus of a started program on the demo: a
// receipt and a usage line entered through their forms, then Reports > Inventory Master
// File Reports with the posted-cost ledger from June 2025 on, written to its preset PDF;
// read back, every item's beginning quantity plus what was received, less what was used,
// plus what was adjusted is its ending quantity. The FIFO ledger of the demo prints the
// values the library computes: each item's beginning and ending value and each line's.
#include <QRegularExpression>

#include "invreports/selraw_select.h"
#include "journey.h"
#include "purchasing/receipt_form.h"
#include "purchasing/usage_form.h"
#include "support/command_output.h"
#include "ui/bound_widgets.h"
#include "ui/rptform.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

using tb::data::Decimal;

Decimal number(const QString& text) {
    Decimal d;
    Decimal::parse(QString(text).remove(',').toStdString(), d);
    return d.rescaled(3);
}

// The numbers of a printed line with three decimals, in order.
std::vector<Decimal> numbers3(const QString& line) {
    static const QRegularExpression n(QStringLiteral("-?[0-9,]+\\.[0-9]{3}(?![0-9])"));
    std::vector<Decimal> out;
    for (auto it = n.globalMatch(line); it.hasNext();) out.push_back(number(it.next().captured()));
    return out;
}

TEST_F(Journey, LedgerOfTheDemoItemsBalancesOnEveryItem) {
    // A receipt of 4 posts at their posted cost.
    ASSERT_EQ(run({"Data Entry", "Consumable Inventory", "Inventory Receipt Transaction File Form"})
                  .forms,
              QStringList{"RRCP"});
    auto* receipt = activeForm<tb::purchasing::ReceiptForm>();
    ASSERT_NE(receipt, nullptr);
    click(receipt->txtbtns1->cmdAdd);
    type(receipt->box("tagnum"), "POST-U-10");
    type(receipt->box("loc"), "MAIN");
    type(receipt->box("rcvqty"), "4");
    type(receipt->box("cost"), "21.75");
    click(receipt->txtbtns1->cmdAdd);
    EXPECT_FALSE(receipt->txtbtns1->EditMode()) << prompter.texts().join(" | ").toStdString();
    closeForms();

    // A usage line of 3 of them.
    ASSERT_EQ(run({"Data Entry", "Consumable Inventory", "Inventory Usage Transaction File Form"})
                  .forms,
              QStringList{"RSAL"});
    auto* usage = activeForm<tb::purchasing::UsageForm>();
    ASSERT_NE(usage, nullptr);
    click(usage->txtbtns1->cmdAdd);
    type(usage->box("tagnum"), "POST-U-10");
    type(usage->box("loc"), "MAIN");
    type(usage->box("rcvqty"), "3");
    click(usage->txtbtns1->cmdAdd);
    EXPECT_FALSE(usage->txtbtns1->EditMode()) << prompter.texts().join(" | ").toStdString();
    closeForms();
    ASSERT_GE(rows("rrcp").size(), 3u);
    ASSERT_GE(rows("rsal").size(), 3u);

    QString preset;
    whenModal([&preset](QWidget* m) {
        choose(m, "whatform1", "Ledger Report (based on Posted Cost)");
        choose(m, "recalc1", "Yes");
        auto* from = m->findChild<QLineEdit*>("btdate");
        ASSERT_NE(from, nullptr);
        from->setFocus();
        from->selectAll();
        QTest::keyClicks(from, "06012025");
        QTest::keyClick(from, Qt::Key_Tab);
        preset = pdfToPreset(m);
    });
    const Outcome o = run({"Reports", "Inventory Master File Reports"});
    EXPECT_EQ(o.dialogs, QStringList{"Inventory Master File Report Selection"});
    EXPECT_TRUE(o.messages().contains(tb::ui::kFileCreated + '\n' + preset)) << o.describe();
    ASSERT_TRUE(fs::exists(preset.toStdString())) << preset.toStdString();

    const QStringList lines =
        QString::fromStdString(tbtest::pdfText(preset.toStdString())).split('\n');
    // An item's line: its number, location and description, then B, R, U, A and E.
    int items = 0;
    bool receiptListed = false;
    for (const QString& line : lines) {
        if (line.contains(QStringLiteral("Receipt")) && line.contains(QStringLiteral("4.000")))
            receiptListed = true;
        if (!line.startsWith(QStringLiteral("R1-1 30")) && !line.startsWith(QStringLiteral("POST-U-10")))
            continue;
        const std::vector<Decimal> q = numbers3(line);
        ASSERT_EQ(q.size(), 5u) << line.toStdString();
        EXPECT_EQ(q[0] + q[1] - q[2] + q[3], q[4]) << line.toStdString();
        ++items;
    }
    EXPECT_EQ(items, 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(receiptListed) << lines.join('\n').toStdString();
}

TEST_F(Journey, FifoLedgerOfTheDemoPrintsTheLibrarysValues) {
    QString preset;
    tb::data::Variables chosen;
    whenModal([&](QWidget* m) {
        auto* form = qobject_cast<tb::ui::RptForm*>(m);
        ASSERT_NE(form, nullptr);
        choose(m, "whatform1", "Ledger Report (based on FIFO)");
        // What the library is given below: the form's values as they stand.
        tb::data::Variables& v = *form->context().vars;
        for (const char* n :
             {"whatform1", "whichsrtp", "incactj", "mlow1", "recalc1", "mpoopt1", "mdirect1",
              "btdate", "etdate", "btagnum", "etagnum", "begloc", "endloc"})
            if (v.exists(n)) chosen.set(n, v.get(n));
        preset = pdfToPreset(m);
    });
    const Outcome o = run({"Reports", "Inventory Master File Reports"});
    EXPECT_TRUE(o.messages().contains(tb::ui::kFileCreated + '\n' + preset)) << o.describe();
    ASSERT_TRUE(fs::exists(preset.toStdString())) << preset.toStdString();

    // The library's run over the same tables and values.
    tb::data::Session own("oracle");
    for (const char* t : {"raw", "rrcp", "rsal", "radj", "rord", "rtrans"})
        own.open(t, dataFolder() / (std::string(t) + ".dbf"));
    auto lib = tb::invreports::prepareSelraw(own, chosen, {});
    ASSERT_TRUE(lib);
    ASSERT_TRUE(lib->ledger);
    const tb::invreports::SelrawOptions opt = tb::invreports::selrawOptions(chosen);
    struct Item {
        Decimal begin, end;
        std::vector<Decimal> usage;  // each usage line's FIFO value
    };
    std::map<std::string, Item> items;  // by item number and location as printed
    tb::data::Cursor& w = own.open("workfile", lib->work);
    for (bool more = w.goTop(); more; more = w.skip(1)) {
        if (!tb::invreports::passesFilter(opt, w)) continue;
        Item& it =
            items[tb::data::trimRight(w.text("tagnum")) + " " + tb::data::trimRight(w.text("loc"))];
        it.begin = w.get("fifoval").asDecimal().rescaled(3);
        it.end = it.begin;
    }
    tb::data::Cursor& l = own.open("lines", lib->ledger);
    for (bool more = l.goTop(); more; more = l.skip(1)) {
        auto at = items.find(tb::data::trimRight(l.text("tagnum")) + " " +
                             tb::data::trimRight(l.text("loc")));
        if (at == items.end()) continue;
        const Decimal qty = l.get("rcvqty").asDecimal(), cost = l.get("cost").asDecimal();
        if (tb::data::trimRight(l.text("type")) == "S") {
            const Decimal v = l.get("fifoval").asDecimal().rescaled(3);
            at->second.usage.push_back(v);
            at->second.end = at->second.end - v;
        } else {
            at->second.end = at->second.end + tb::invreports::part(qty, cost);
        }
    }
    ASSERT_FALSE(items.empty());

    const QString all = QString::fromStdString(tbtest::pdfText(preset.toStdString()));
    const QStringList lines = all.split('\n');
    std::map<std::string, std::vector<Decimal>> printedUsage;
    std::string current;
    size_t seen = 0;
    for (const QString& line : lines) {
        const QString t = line.simplified();
        bool itemLine = false;
        for (const auto& [key, it] : items) {
            if (!t.startsWith(QString::fromStdString(key) + ' ')) continue;
            // B, R, U, A, E, then the beginning and the ending value.
            const std::vector<Decimal> q = numbers3(line);
            ASSERT_EQ(q.size(), 7u) << line.toStdString();
            EXPECT_EQ(q[0] + q[1] - q[2] + q[3], q[4]) << line.toStdString();
            EXPECT_EQ(q[5], it.begin) << key;
            EXPECT_EQ(q[6], it.end) << key;
            current = key;
            itemLine = true;
            ++seen;
            break;
        }
        if (itemLine || current.empty()) continue;
        // A usage line: its date, "S", and its value last.
        static const QRegularExpression usage(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} S "));
        if (usage.match(t).hasMatch()) {
            // Quantity, unit cost and value; a value of 0 prints blank.
            const std::vector<Decimal> q = numbers3(line);
            printedUsage[current].push_back(q.size() >= 3 ? q[2] : Decimal{0, 3});
        }
        static const QRegularExpression bare(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} R$"));
        EXPECT_FALSE(bare.match(t).hasMatch()) << "an empty receipt row: " << line.toStdString();
    }
    EXPECT_EQ(seen, items.size()) << all.toStdString();
    for (const auto& [key, it] : items) EXPECT_EQ(printedUsage[key], it.usage) << key;
}

}  // namespace
}  // namespace e2e
