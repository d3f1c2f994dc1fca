#pragma once

#include "ReportTemplate.h"

#include <QString>

class AppContext;
class QPagedPaintDevice;
class QSqlQuery;

// Runs a report: the template file in the report folder, its report "Report1", the parameters in
// order and the data connections pointed at rows. On a desktop the document opens in a preview
// window (print, page setup, save as PDF); without a display, or when the settings ask for it,
// it is written as a PDF file into the documents folder.
class ReportRunner {
public:
    static QString reportName() { return QStringLiteral("Report1"); }

    explicit ReportRunner(AppContext& ctx)
        : m_ctx(ctx) {}

    // Throws a Failure (a missing template: "The following reporting project does not exist:"
    // and the path). Returns the PDF written, or an empty text after a preview.
    QString run(const QString& fileName, const ReportParams& params,
                const QList<ReportConnection>& connections = {});

    // The rows of a query as a data connection.
    static ReportConnection connection(const QString& name, QSqlQuery& query);
    // The template file of a report: the report folder joined with the file name.
    QString projectPath(const QString& fileName) const;

    // Lays the page out on any paged device (a PDF writer, a printer). A sheet (not a receipt
    // roll) carries the footer text and "Page n / total" at its foot.
    static void paint(QPagedPaintDevice& device, const QString& html,
                      const ReportTemplate::Page& page, const QString& footer = QString());

    // The parameters every template may use besides the caller's: ShopName, ShopAddress,
    // ShopTaxNo (from the settings row when it has them), PrintDate (the workstation's short
    // date format), PrintTime, Currency (the base currency; a caller's Currency wins).
    ReportParams standardParams() const;

private:
    QString writePdf(const QString& fileName, const QString& html,
                     const ReportTemplate::Page& page, const QString& footer) const;
    void preview(const QString& title, const QString& html, const ReportTemplate::Page& page,
                 const QString& footer) const;
    AppContext& m_ctx;
};
