/*
 * Applies a login's window rights to live windows. install stores a callback in the context that
 * runs ScanForm with the current user group for whichever window it is given. ScanForm reads the
 * rights through AccessControl, walks each specification of the window's object name, reads its
 * flag and passes it to applyRight for every component the specification names. A failure on one
 * component is shown and reported, and the scan goes on, while a failure to read the rights ends
 * the scan inside guardedVoid. ActivDesactiveObj acts on the first top-level window of a given
 * name instead.
 */
#include "WindowRights.h"

#include "access/AccessControl.h"
#include "core/AppContext.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

void WindowRights::install(AppContext& ctx) {
    // The group is read on every call, so a later change of group reaches each window scanned
    // after it; the group, not a login, is what ScanForm receives.
    ctx.setWindowRights([&ctx](QWidget* window) {
        WindowRights(ctx).ScanForm(ctx.values().CurrentUserGroup, window);
    });
}

void WindowRights::applyRight(QWidget* form, const QString& objectName, const QString& flag) {
    // A right may name the window itself; otherwise findChild searches all descendants and takes
    // the first of that name.
    QObject* component =
        form->objectName() == objectName ? form : form->findChild<QObject*>(objectName);
    if (!component)
        return; // a right that names a component this window does not have
    // Any flag other than exactly "T", such as "F" or "t", disables the component.
    const bool enable = flag == QLatin1String("T");
    if (auto* action = qobject_cast<QAction*>(component))
        action->setEnabled(enable);
    else if (auto* widget = qobject_cast<QWidget*>(component))
        widget->setEnabled(enable);
    else
        throw Failure(QStringLiteral("%1 is neither a control nor a menu item").arg(objectName));
}

bool WindowRights::ActivDesactiveObj(const QString& FormName, const QString& ObjectName,
                                     const QString& Flag) {
    try {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == FormName) {
                applyRight(window, ObjectName, Flag);
                return true;
            }
        }
        // A missing window also counts as success.
        return true;
    } catch (const std::exception& e) {
        m_ctx.prompt().message(failureMessage(e));
        m_ctx.reportFailure(QStringLiteral("UUtils.ActivDesactiveObj"), 0, e);
        return false;
    }
}

bool WindowRights::ScanForm(const QString& Login, QWidget* Form) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.ScanForm"), 0, [&] {
        if (!Form)
            throw Failure(QStringLiteral("No window to scan"));
        AccessControl access(m_ctx);
        if (!access.GetUserAccess(Login))
            throw Failure(QStringLiteral("The rights of %1 could not be read").arg(Login));
        const QString formName = Form->objectName();
        for (const QString& spec : access.GetFormSpecification(formName)) {
            const QString flag = access.IsSpecChecked(spec, Login);
            // An unreadable right stops the whole scan, so components handled before it keep their
            // new state and later ones keep their old state.
            if (flag.isEmpty())
                throw Failure(QStringLiteral("Right %1 could not be read").arg(spec));
            for (const QString& object : access.GetFormAccessEntry(spec, formName)) {
                // This very window, not the first window of the same name.
                try {
                    applyRight(Form, object, flag);
                } catch (const std::exception& e) {
                    m_ctx.prompt().message(failureMessage(e));
                    m_ctx.reportFailure(QStringLiteral("UUtils.ActivDesactiveObj"), 0, e);
                }
            }
        }
    });
}
