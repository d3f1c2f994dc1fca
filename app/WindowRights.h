#pragma once

#include <QString>

class AppContext;
class QWidget;

// The login's window rights applied to the program's windows: every component that a right of
// a window names is enabled when the right is granted, disabled otherwise.
class WindowRights {
public:
    explicit WindowRights(AppContext& ctx)
        : m_ctx(ctx) {}

    // Makes every window that asks the context for its rights get those of the current group.
    static void install(AppContext& ctx);

    bool ScanForm(const QString& Login, QWidget* Form);
    // Enables (Flag "T") or disables the named component of the first application window of
    // that name; a window or component that does not exist is skipped silently.
    bool ActivDesactiveObj(const QString& FormName, const QString& ObjectName, const QString& Flag);

private:
    void applyRight(QWidget* form, const QString& objectName, const QString& flag);
    AppContext& m_ctx;
};
