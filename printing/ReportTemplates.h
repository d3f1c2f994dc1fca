#pragma once

#include <QString>
#include <QStringList>

// The default report templates delivered with the program.
namespace ReportTemplates {

QStringList fileNames();
// Copies the default templates into the folder (created when missing), keeping a template a
// shop already has unless overwrite is set. Throws a Failure when a file cannot be written.
void install(const QString& folder, bool overwrite = false);

}  // namespace ReportTemplates
