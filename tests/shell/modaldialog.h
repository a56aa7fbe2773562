#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

/// Triggers the menu item, which shows a modal dialog of the kind Dialog, and does the user's work
/// in that dialog once it shows. A dialog the work leaves open is cancelled, so the test goes on.
/// False when no such dialog showed.
template<class Dialog>
bool RunModalDialog(QAction *item, std::function<void(Dialog &)> work)
{
    auto state = std::make_shared<int>(0); // 0 waiting, 1 ran, 2 given up
    QTimer::singleShot(0, item, [state, work = std::move(work)] {
        auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
        if (*state != 0 || !dialog)
            return;
        *state = 1;
        work(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    item->trigger();
    const bool ran = *state == 1;
    *state = 2;
    return ran;
}
