#include "ReportRunner.h"

#include "core/AppContext.h"
#include "core/Messages.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextDocument>
#include <QToolBar>

namespace {

constexpr double kMarginMm = 12;
constexpr double kReceiptMarginMm = 3;

QPageSize pageSizeOf(const ReportTemplate::Page& page) {
    if (page.size.compare(QLatin1String("A5"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::A5);
    if (page.size.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        return QPageSize(QPageSize::Letter);
    return QPageSize(QPageSize::A4);
}

// A receipt is one page as long as its content.
void setLayout(QPagedPaintDevice& device, const QString& html, const ReportTemplate::Page& page) {
    if (page.receiptWidthMm <= 0) {
        device.setPageLayout(QPageLayout(
            pageSizeOf(page), page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
            QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
        return;
    }
    const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 300;
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&device);
    doc.setHtml(html);
    const double widthMm = page.receiptWidthMm - 2 * kReceiptMarginMm;
    doc.setTextWidth(widthMm / 25.4 * device.logicalDpiX());
    const double heightMm = doc.size().height() / dpi * 25.4 + 2 * kReceiptMarginMm + 2;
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
    return folder.isEmpty() ? fileName : QDir(folder).filePath(fileName);
}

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
                         const ReportTemplate::Page& page) {
    Q_UNUSED(page);
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&device);
    doc.setHtml(html);
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    doc.setPageSize(paintRect.size());
    QPainter painter(&device);
    if (!painter.isActive())
        throw Failure(QStringLiteral("The document cannot be drawn"));
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            device.newPage();
        painter.save();
        const QRectF clip(0, i * paintRect.height(), paintRect.width(), paintRect.height());
        painter.translate(0, -clip.top());
        doc.drawContents(&painter, clip);
        painter.restore();
    }
}

QString ReportRunner::writePdf(const QString& fileName, const QString& html,
                               const ReportTemplate::Page& page) const {
    QString folder = m_ctx.reportOutput().documentsFolder;
    if (folder.isEmpty())
        folder = QDir(m_ctx.values().WorkingFolder.isEmpty() ? QDir::currentPath()
                                                             : m_ctx.values().WorkingFolder)
                     .filePath(QStringLiteral("Documents"));
    if (!QDir().mkpath(folder))
        throw Failure(QStringLiteral("Cannot create the documents folder %1").arg(folder));
    const QString stamp = m_ctx.clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = QDir(folder).filePath(
        QStringLiteral("%1-%2.pdf").arg(QFileInfo(fileName).completeBaseName(), stamp));
    for (int n = 2; QFile::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1-%2-%3.pdf")
                                         .arg(QFileInfo(fileName).completeBaseName(), stamp)
                                         .arg(n));
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setTitle(QFileInfo(fileName).completeBaseName());
    writer.setCreator(QStringLiteral("Mercanto"));
    setLayout(writer, html, page);
    paint(writer, html, page);
    return path;
}

void ReportRunner::preview(const QString& title, const QString& html,
                           const ReportTemplate::Page& page) const {
    QPrinter printer(QPrinter::HighResolution);
    setLayout(printer, html, page);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(title);
    dialog.setWindowState(Qt::WindowMaximized);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* p) { paint(*p, html, page); });
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        QAction* save = bar->addAction(Msg::text(Msg::SaveAsPdf));
        QObject::connect(save, &QAction::triggered, &dialog, [&] {
            const QString target = QFileDialog::getSaveFileName(&dialog, Msg::text(Msg::SaveAsPdf),
                                                                title + QStringLiteral(".pdf"),
                                                                QStringLiteral("PDF (*.pdf)"));
            if (target.isEmpty())
                return;
            QPdfWriter writer(target);
            writer.setResolution(300);
            setLayout(writer, html, page);
            paint(writer, html, page);
        });
    }
    dialog.exec();
}

QString ReportRunner::run(const QString& fileName, const ReportParams& params,
                          const QList<ReportConnection>& connections) {
    const QString path = projectPath(fileName);
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw Failure(Msg::text(Msg::ReportProjectMissing) + QLatin1Char(' ') +
                      QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot read the report project %1: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    const ReportTemplate tmpl(QString::fromUtf8(file.readAll()), reportName());
    ReportTemplate::Formats formats;
    formats.decimalDigits = m_ctx.values().DecimalDigits;
    formats.decimalSeparator = m_ctx.regional().decimalSeparator;
    formats.shortDateFormat = m_ctx.regional().shortDateFormat;
    const QString html = tmpl.render(params, connections, formats);
    if (m_ctx.reportOutput().toPdf())
        return writePdf(fileName, html, tmpl.page());
    preview(QFileInfo(fileName).completeBaseName(), html, tmpl.page());
    return {};
}
