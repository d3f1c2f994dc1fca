/*
 * Tests ReportTemplate, which turns an HTML template plus parameters and named row lists
 * (ReportConnection) into a page. Parameters and row values are inserted as escaped text. Row
 * lists repeat through comment markers or {{#Name}} blocks, and {{^Name}} blocks show when there
 * is nothing to repeat. A broken template is refused by throwing a Failure whose message holds the
 * reason. Every template is built through page(), so it carries the report name the constructor
 * looks for.
 */
#include "printing/ReportTemplate.h"
#include "core/Failure.h"

#include <gtest/gtest.h>

namespace {

// The meta tag that names the report; a template without it, or naming another report, is refused
// for "Report1".
const char* const kHead = "<meta name=\"report\" content=\"Report1\">";

// The rendered output starts with kHead as well, which is why expected strings begin with it.
QString page(const QString& body) {
    return QString::fromLatin1(kHead) + body;
}

TEST(ReportTemplateTest, ParametersAndRowsReachThePageAsText) {
    const ReportTemplate t(page("<p>{{Client}} owes {{ Amount | money }}</p><table>"
                                "<!-- rows RvDSCInvoices --><tr><td>{{InvoiceNo}}</td>"
                                "<td>{{NetAmount|money}}</td><td>{{Client}}</td></tr>"
                                "<!-- end rows --></table>{{Unknown}}."),
                           "Report1");
    // The columns are upper case, while the template writes {{InvoiceNo}}, so the expectations
    // show that fields match without regard to letter case.
    ReportConnection rows{"RvDSCInvoices", {"INVOICENO", "NETAMOUNT"}, {{7, 10.5}, {8, 0.125}}};
    ReportTemplate::Formats f;
    // With a comma separator, money gives two decimals: 1234.5 gives "1234,50", 10.5 gives
    // "10,50", and 0.125 rounds to "0,13".
    f.decimalSeparator = QLatin1Char(',');
    const QString html =
        t.render({{"Client", "<b>Tom & {{Jerry}}</b>"}, {"Amount", "1234.5"}}, {rows}, f);
    // Characters that mean something in HTML are escaped; a value is never expanded again.
    EXPECT_TRUE(html.contains("<p>&lt;b&gt;Tom &amp; {{Jerry}}&lt;/b&gt; owes 1234,50</p>"))
        << html.toStdString();
    // Inside the rows, {{Client}} is not a column, so the parameter's value is printed, escaped
    // again.
    EXPECT_TRUE(html.contains("<tr><td>7</td><td>10,50</td><td>&lt;b&gt;"));
    EXPECT_TRUE(html.contains("<tr><td>8</td><td>0,13</td>"));
    // {{Unknown}} matches no parameter or column and prints nothing, leaving "</table>." at the
    // end.
    EXPECT_TRUE(html.endsWith("</table>."));
    EXPECT_EQ(t.connectionNames(), QStringList({"RvDSCInvoices"}));
    // Blanks and line breaks of a value are kept.
    EXPECT_EQ(ReportTemplate(page("{{A}}"), "Report1").render({{"A", "x   y\nz"}}, {}, f),
              QString::fromLatin1(kHead) + "x&nbsp;&nbsp; y<br>z");
    // A connection the run does not supply gives no rows.
    EXPECT_FALSE(t.render({}, {}, f).contains("<tr>"));
}

TEST(ReportTemplateTest, BrokenTemplatesAreRefusedWithTheReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"<p>no report name</p>", "Report \"Report1\" not found"},
        {"<meta name=\"report\" content=\"Report2\">", "Report \"Report1\" not found"},
        {"<!-- rows A --><p>", "not closed"},
        {"<p><!-- end rows -->", "without \"rows\""},
        {"<!-- rows A --><!-- rows B --><!-- end rows --><!-- end rows -->", "cannot be nested"},
        {"<meta name=\"page\" content=\"receipt wide\">", "receipt width"},
        {"<meta name=\"page\" content=\"B4\">", "Unknown page size"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.text);
        // The report head is added only where the case is not about the report name. For the name
        // cases, the text must keep its missing or wrong name.
        if (!text.contains("name=\"report\""))
            text.prepend(QString::fromLatin1(c.reason).startsWith("Report") ? "" : kHead);
        try {
            ReportTemplate t(text, "Report1");
            // Reaching this line means the constructor accepted a broken template.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Failure& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.message().toStdString();
        }
    }
}

// Blocks nest (a line and the serial ranges under it), show only when they apply, and a list
// can print its totals.
TEST(ReportTemplateTest, NestedConditionalBlocksAndTotals) {
    // A block shows for a parameter whose value is non-empty and not zero, since "0.00" prints "
    // exact". It also shows for a Disc of 5, while 0 hides it. {{X.count}} and {{X.sum.Col}} print
    // the totals of a list.
    const ReportTemplate t(page("{{#Lines}}[{{Code}}{{#Disc}} -{{Disc|money}}{{/Disc}}"
                                "{{#Serials}} <{{First}}>{{/Serials}}{{^Serials}} no S/N{{/Serials}}]"
                                "{{/Lines}}{{^Lines}}empty{{/Lines}} n={{Lines.count}} "
                                "net={{Lines.sum.Net|money}}{{#Change}} change {{Change}}{{/Change}}"
                                "{{^Change}} exact{{/Change}}"),
                           "Report1");
    ReportConnection lines{"Lines", {"CODE", "DISC", "NET"}, {{"HS", 5.0, 100.0}, {"SIM", 0.0, 2.5}}};
    // children holds one entry per row of lines. The first row gets a Serials list of two rows,
    // and the second gets none, so SIM prints " no S/N".
    lines.children = {{{"Serials", {"FIRST"}, {{"111"}, {"222"}}}}, {}};
    ReportTemplate::Formats f;
    EXPECT_EQ(t.render({{"Change", "0.00"}}, {lines}, f),
              QString::fromLatin1(kHead) +
                  "[HS -5.00 <111> <222>][SIM no S/N] n=2 net=102.50 exact");
    // Without the Lines connection, the inverse block prints "empty", and the count and sum print
    // nothing, not zero.
    EXPECT_EQ(t.render({{"Change", "3"}}, {}, f),
              QString::fromLatin1(kHead) + "empty n= net= change 3");

    const struct {
        const char* text;
        const char* reason;
    } broken[] = {{"{{#A}}x", "not closed"},
                  {"{{#A}}{{#B}}{{/A}}{{/B}}", "{{/A}} found where {{/B}} was expected"},
                  {"x{{/A}}", "closes no block"}};
    for (const auto& c : broken) {
        try {
            ReportTemplate bad(page(c.text), "Report1");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Failure& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.message().toStdString();
        }
    }
}

// A template that would multiply its rows without end is refused, instead of printing for ever.
TEST(ReportTemplateTest, RowsRepeatedWithoutEndAreRefused) {
    const ReportConnection lines{"L", {"V"}, {{1}, {2}}};
    QList<ReportConnection> lists;
    for (const char* name : {"A", "B", "C"})
        lists << ReportConnection{name, {"V"}, QVector<QVariantList>(80, QVariantList{1})};
    const struct {
        QString body;
        QList<ReportConnection> connections;
        const char* reason;
    } cases[] = {
        {"{{#L}}{{#L}}{{V}}{{/L}}{{/L}}", {lines}, "inside the rows of L"},
        {"{{#A}}{{#B}}{{#C}}{{V}}{{/C}}{{/B}}{{/A}}", lists, "too large to print"},
        {QString("{{#X}}").repeated(ReportTemplate::kMaxDepth + 1) +
             QString("{{/X}}").repeated(ReportTemplate::kMaxDepth + 1),
         {},
         "nest more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            // The failure may come from the constructor or from render; both sit inside the try.
            ReportTemplate(page(c.body), "Report1").render({}, c.connections, {});
            ADD_FAILURE() << "printed";
        } catch (const Failure& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.message().toStdString();
        }
    }
    // Blocks as deep as allowed, and a list inside another one, still print.
    const QString deep = QString("{{#X}}").repeated(ReportTemplate::kMaxDepth) + "x" +
                         QString("{{/X}}").repeated(ReportTemplate::kMaxDepth);
    // Exactly kMaxDepth levels are accepted. X is "1", so every level shows and the innermost "x"
    // prints.
    EXPECT_TRUE(ReportTemplate(page(deep), "Report1").render({{"X", "1"}}, {}, {}).endsWith("x"));
    // A nested inside L repeats 2 × 80 times with an empty body, so only L's values "1" and "2"
    // print.
    EXPECT_EQ(ReportTemplate(page("{{#L}}{{#A}}{{/A}}{{V}}{{/L}}"), "Report1")
                  .render({}, {lines, lists.first()}, {}),
              QString::fromLatin1(kHead) + "12");
}

TEST(ReportTemplateTest, PageSettings) {
    // "receipt 80" sets a width of 80 mm. A width that is not a number ("receipt wide") is refused
    // above.
    EXPECT_DOUBLE_EQ(ReportTemplate(page("<meta name=\"page\" content=\"receipt 80\">"), "Report1")
                         .page()
                         .receiptWidthMm,
                     80);
    const ReportTemplate a5(page("<meta name=\"page\" content=\"A5\"><meta name=\"orientation\" "
                                 "content=\"landscape\">"),
                            "Report1");
    EXPECT_EQ(a5.page().size, "A5");
    EXPECT_TRUE(a5.page().landscape);
}

} // namespace
