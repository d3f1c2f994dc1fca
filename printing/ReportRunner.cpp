/*
 * Turns a report template into a laid-out document and sends it either to a preview window or to a
 * timestamped PDF file. run reads the template from the report folder and merges the caller's
 * parameters with standardParams. It then renders HTML through ReportTemplate and builds a footer
 * from ShopName, PrintDate and PrintTime. setLayout must be applied to a device before paint,
 * because paint reads the page size and margins back through pageLayout(). paint cuts the HTML
 * into page-height slices, draws one per page, and adds a footer strip on sheets but not on
 * receipt rolls.
 */
#include "ReportRunner.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "data/Db.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QPrinter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextDocument>
#include <QToolBar>

#include <algorithm>

namespace {

// Sheet margins on every side, in millimetres; paint converts millimetre sizes to device pixels
// through the logical DPI.
constexpr double kMarginMm = 12;
// Receipt roll margins; they are also taken twice off the roll width to give the text width.
constexpr double kReceiptMarginMm = 3;
// Height of the strip taken off the foot of each sheet's paint area for the footer and page
// number.
constexpr double kFooterMm = 7;

// Matching is case-insensitive; an empty or unmatched size text falls back to A4. The template
// constructor only accepts A4, A5 or Letter.
QPageSize pageSizeOf(const ReportTemplate::Page& page) {
    if (page.size.compare(QLatin1String("A5"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::A5);
    if (page.size.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::Letter);
    return QPageSize(QPageSize::A4);
}

// A receipt is one page as long as its content.
void setLayout(QPagedPaintDevice& device, const QString& html, const ReportTemplate::Page& page) {
    // A width of zero or less means a sheet: a standard size, the template's orientation and the
    // sheet margins.
    if (page.receiptWidthMm <= 0) {
        device.setPageLayout(QPageLayout(
            pageSizeOf(page), page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
        return;
    }
    // When the device reports no vertical DPI, 300 is assumed, the same resolution writePdf sets.
    const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 300;
    QTextDocument doc;
    // The document is laid out against the device itself, so text measures as it will when
    // painted, not with screen metrics.
    doc.documentLayout()->setPaintDevice(&device);
    doc.setHtml(html);
    // Example: an 80 mm roll leaves 80 - 6 = 74 mm of text, which at 300 dpi is 74 / 25.4 * 300 ≈
    // 874 pixels.
    const double widthMm = page.receiptWidthMm - 2 * kReceiptMarginMm;
    doc.setTextWidth(widthMm / 25.4 * device.logicalDpiX());
    // Some slack: the final layout on the device may wrap a line more than this estimate.
    const double heightMm = doc.size().height() / dpi * 25.4 + 2 * kReceiptMarginMm + 8;
    // Example: content 1200 px tall at 300 dpi is 1200 / 300 * 25.4 ≈ 101.6 mm, plus 6 mm of
    // margins and 8 mm of slack, giving 115.6 mm. Short content is raised to 40 mm. ExactMatch
    // keeps the custom size from being snapped to a standard one.
    device.setPageLayout(QPageLayout(
        QPageSize(QSizeF(page.receiptWidthMm, std::max(heightMm, 40.0)), QPageSize::Millimeter,
                  QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait,
        QMarginsF(kReceiptMarginMm, kReceiptMarginMm, kReceiptMarginMm, kReceiptMarginMm),
        QPageLayout::Millimeter));
}

} // namespace

QString ReportRunner::projectPath(const QString& fileName) const {
    // Joined with a separator whether or not the configured folder text ends with one.
    const QString folder = m_ctx.values().ReportFolder;
    // An empty report folder leaves the file name as given, so it resolves against the process's
    // current directory.
    return folder.isEmpty() ? fileName : QDir(folder).filePath(fileName);
}

// Column names come from the query's record before the first next(), so an empty result still
// yields its columns with no rows. The query is consumed and left past its last row.
ReportConnection ReportRunner::connection(const QString& name, QSqlQuery& query) {
    ReportConnection c;
    c.name = name;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        c.columns << record.fieldName(i);
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        c.rows << row;
    }
    return c;
}

void ReportRunner::paint(QPagedPaintDevice& device, const QString& html,
                         const ReportTemplate::Page& page, const QString& footer) {
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&device);
    doc.setHtml(html);
    // The printable area inside the margins, in device pixels; the body height and the slices
    // below are measured in these pixels.
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // A sheet keeps a strip at its foot for the page number; a receipt roll is one page.
    const bool numbered = page.receiptWidthMm <= 0;
    // Example: 7 mm at 300 dpi is int(7 / 25.4 * 300) = 82 pixels.
    const int footerHeight = numbered ? int(kFooterMm / 25.4 * device.logicalDpiY()) : 0;
    const QSize bodySize(paintRect.width(), paintRect.height() - footerHeight);
    // Paginating the document to the body size makes pageCount and the slice rectangles below
    // agree.
    doc.setPageSize(bodySize);
    QPainter painter(&device);
    // The Failure goes up to run's caller; nothing has been drawn yet.
    if (!painter.isActive())
        throw Failure(QStringLiteral("The document cannot be drawn"));
    const int pages = doc.pageCount();
    QFont footerFont(QStringLiteral("DejaVu Sans"));
    footerFont.setPointSizeF(7);
    for (int i = 0; i < pages; ++i) {
        // The device starts with its first page open, so a new page is only started between pages.
        if (i > 0)
            device.newPage();
        painter.save();
        // Page i is the slice of the continuous layout starting at i * body height. Translating up
        // by its top brings the slice to the origin, and the clip keeps neighbouring slices out.
        // Example: with a body 3000 px tall, i = 1 draws layout y 3000–6000 at y 0.
        const QRectF clip(0, i * bodySize.height(), bodySize.width(), bodySize.height());
        painter.translate(0, -clip.top());
        doc.drawContents(&painter, clip);
        painter.restore();
        if (numbered) {
            painter.save();
            // Building the font against the device resolves 7 pt at the device's resolution.
            painter.setFont(QFont(footerFont, &device));
            painter.setPen(QColor(0x55, 0x55, 0x55));
            // The strip sits directly below the body slice, in the height reserved by
            // footerHeight.
            const QRectF strip(0, bodySize.height(), bodySize.width(), footerHeight);
            painter.drawLine(strip.topLeft(), strip.topRight());
            painter.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter, footer);
            // The footer text is left-aligned and the page count right-aligned in the same strip;
            // a very long footer may meet the count.
            painter.drawText(strip, Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Page %1 / %2").arg(i + 1).arg(pages));
            painter.restore();
        }
    }
}

QString ReportRunner::writePdf(const QString& fileName, const QString& html,
                               const ReportTemplate::Page& page, const QString& footer) const {
    // Output goes to the configured documents folder, else to "Documents" under the working
    // folder, else under the process's current directory.
    QString folder = m_ctx.reportOutput().documentsFolder;
    if (folder.isEmpty())
        folder = QDir(m_ctx.values().WorkingFolder.isEmpty() ? QDir::currentPath()
                                                             : m_ctx.values().WorkingFolder)
                     .filePath(QStringLiteral("Documents"));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw Failure(QStringLiteral("Cannot create the documents folder %1").arg(folder));
    // The file name is the template's base name plus a timestamp to the second, such as
    // "Invoice-<yyyyMMdd>-140509.pdf" for a print at 14:05:09.
    const QString stamp = m_ctx.clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = QDir(folder).filePath(
        QStringLiteral("%1-%2.pdf").arg(QFileInfo(fileName).completeBaseName(), stamp));
    // Documents written in the same second get -2, -3 and so on, so an earlier file is not
    // overwritten.
    for (int n = 2; QFile::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1-%2-%3.pdf")
                                         .arg(QFileInfo(fileName).completeBaseName(), stamp)
                                         .arg(n));
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setTitle(QFileInfo(fileName).completeBaseName());
    writer.setCreator(QStringLiteral("Mercanto"));
    // The layout must be set before paint, because paint reads the page layout back from the
    // writer.
    setLayout(writer, html, page);
    paint(writer, html, page, footer);
    return path;
}

void ReportRunner::preview(const QString& title, const QString& html,
                           const ReportTemplate::Page& page, const QString& footer) const {
    // setLayout only gives the preview its starting page; the page setup in the dialog may change
    // it before printing.
    QPrinter printer(QPrinter::HighResolution);
    setLayout(printer, html, page);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(title);
    // Most of the screen even where no window manager maximizes it (a kiosk till).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        // The dialog takes 80% of the free width and 90% of the free height, centred on the free
        // area.
        dialog.resize(free.width() * 4 / 5, free.height() * 9 / 10);
        dialog.move(free.center() - dialog.rect().center());
    }
    dialog.setWindowState(Qt::WindowMaximized);
    // paintRequested fires on each preview refresh and on printing, so paint runs again with the
    // printer's current layout. The lambdas capture by reference and only run inside dialog.exec()
    // below, while the arguments still live.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* p) { paint(*p, html, page, footer); });
    // The Save-as-PDF action is added only when the dialog has a toolbar child; the first one
    // found gets it.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        QAction* save = bar->addAction(Msg::text(Msg::SaveAsPdf));
        QObject::connect(save, &QAction::triggered, &dialog, [&] {
            const QString target = QFileDialog::getSaveFileName(&dialog, Msg::text(Msg::SaveAsPdf),
                                                                title + QStringLiteral(".pdf"),
                                                                QStringLiteral("PDF (*.pdf)"));
            // A cancelled save dialog returns empty text, and nothing is written.
            if (target.isEmpty())
                return;
            QPdfWriter writer(target);
            writer.setResolution(300);
            // The saved PDF is laid out from the template's page, not from any page setup changed
            // in the preview.
            setLayout(writer, html, page);
            paint(writer, html, page, footer);
        });
    }
    dialog.exec();
}

QString ReportRunner::run(const QString& fileName, const ReportParams& params,
                          const QList<ReportConnection>& connections) {
    // When output is off, no template is read, no file is written and the caller gets empty text.
    if (m_ctx.reportOutput().off())
        return {};
    const QString path = projectPath(fileName);
    QFile file(path);
    // Testing isFile makes a folder of that name count as missing too; the message shows the
    // absolute native path.
    if (!QFileInfo(path).isFile())
        throw Failure(Msg::text(Msg::ReportProjectMissing) + QLatin1Char(' ') +
                      QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot read the report project %1: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    // The constructor throws a Failure when the template names another report than reportName(),
    // has an unreadable page meta or has malformed blocks.
    const ReportTemplate tmpl(QString::fromUtf8(file.readAll()), reportName());
    ReportTemplate::Formats formats;
    formats.decimalDigits = m_ctx.values().DecimalDigits;
    formats.decimalSeparator = m_ctx.regional().decimalSeparator;
    formats.shortDateFormat = m_ctx.regional().shortDateFormat;
    // The caller's parameters come first, so a caller may override a standard one.
    ReportParams all = params;
    const ReportParams standard = standardParams();
    // A standard parameter is appended only when the caller has none of that name. Example: a
    // caller's Currency=USD keeps the base-currency pair out.
    for (const auto& p : standard) {
        const bool given = std::any_of(all.cbegin(), all.cend(),
                                       [&](const auto& q) { return q.first == p.first; });
        if (!given)
            all.append(p);
    }
    const QString html = tmpl.render(all, connections, formats);
    // Returns the first parameter of that name, so a caller's override also shows in the footer; a
    // missing name gives empty text.
    auto paramText = [&](const char* name) {
        for (const auto& p : all) {
            if (p.first == QLatin1String(name))
                return p.second;
        }
        return QString();
    };
    const QString footer = QStringLiteral("%1 - printed %2 %3")
                               .arg(paramText("ShopName"), paramText("PrintDate"),
                                    paramText("PrintTime"));
    if (m_ctx.reportOutput().toPdf())
        return writePdf(fileName, html, tmpl.page(), footer);
    preview(QFileInfo(fileName).completeBaseName(), html, tmpl.page(), footer);
    return {};
}

ReportParams ReportRunner::standardParams() const {
    // The time is read once, so PrintDate and PrintTime describe the same moment.
    const QDateTime now = m_ctx.clock().now();
    ReportParams params;
    // The shop's identity, from the settings row when it carries it.
    QString shopName, shopAddress, shopTaxNo;
    // Any std::exception from the query is swallowed, so the standard parameters are still
    // produced.
    try {
        QSqlQuery q = m_ctx.db().query(QStringLiteral("SELECT * FROM Parametres"), {});
        // Only the first row of Parametres is read.
        if (q.next()) {
            auto column = [&](const char* name) {
                // A column the table lacks gives empty text instead of an error.
                const int i = q.record().indexOf(QLatin1String(name));
                return i < 0 ? QString() : q.value(i).toString().trimmed();
            };
            shopName = column("ShopName");
            shopAddress = column("ShopAddress");
            shopTaxNo = column("ShopTaxNo");
        }
    } catch (const std::exception&) {
        // No settings row to read: the documents print without the shop's particulars.
    }
    // An empty shop name falls back to a fixed default, so the footer and templates always get a
    // name.
    params.append({QStringLiteral("ShopName"),
                   shopName.isEmpty() ? QStringLiteral("MERCANTO") : shopName});
    params.append({QStringLiteral("ShopAddress"), shopAddress});
    params.append({QStringLiteral("ShopTaxNo"), shopTaxNo});
    // PrintDate follows the regional short date format; PrintTime is 24-hour hours and minutes.
    params.append({QStringLiteral("PrintDate"), now.date().toString(m_ctx.regional().shortDateFormat)});
    params.append({QStringLiteral("PrintTime"), now.time().toString(QStringLiteral("HH:mm"))});
    params.append({QStringLiteral("Currency"), m_ctx.values().BaseCurr});
    return params;
}
