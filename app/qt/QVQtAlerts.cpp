/*
 * Turns a failure record into a modal message box. The details are flattened into one string,
 * which joins the name and reason in the box's informative text; building and running the box both
 * happen inside the closure handed to SafeInMainThread.
 */
#include "app/qt/QVQtAlerts.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/utilities/QVCUtilities.h"

std::string QVExceptionUserInfoText(const QVExceptionInfo& info)
{
    std::string text = "{";
    for (size_t i = 0; i < info.userInfo.size(); ++i) {
        // The separator goes before every pair but the first, so the pairs (a, 1) and (b, 2) give
        // "{a = 1; b = 2}".
        if (i > 0) {
            text += "; ";
        }
        text += info.userInfo[i].first + " = " + info.userInfo[i].second;
    }
    return text + "}";
}

std::unique_ptr<QMessageBox> QVMakeExceptionAlert(const QVExceptionInfo& info)
{
    auto alert = std::make_unique<QMessageBox>();
    alert->setIcon(QMessageBox::Critical);
    alert->setText(QStringLiteral(
        "An error has occurred. Please copy the log and send it to us for debugging"));
    // One multi-argument arg(): a "%1" inside the name or reason must stay as it is.
    alert->setInformativeText(QStringLiteral("Name: %1\nReason: %2\nInfo: %3")
                                  .arg(QString::fromStdString(info.name),
                                       QString::fromStdString(info.reason),
                                       QString::fromStdString(QVExceptionUserInfoText(info))));
    alert->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    return alert;
}

void ShowAlertWithExceptionInMainThread(const QVExceptionInfo& info)
{
    // The closure holds its own copy of info, since it may run after this call has returned and
    // the caller's object is gone.
    QVCUtilities::SafeInMainThread([info] {
        std::unique_ptr<QMessageBox> alert = QVMakeExceptionAlert(info);
        alert->exec();
    });
}
