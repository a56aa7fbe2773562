/*
 * Builds the shared bottom button row of a dialog in a QDialogButtonBox owned by that dialog, and
 * wires each button to it. The optional "Accept w/o close" and "Accept" both call the caller's
 * apply callback, Cancel rejects the dialog and Help opens the given help context. The caller gets
 * the box and the button pointers back and must place the box in its own layout.
 */
#include "shell/dialogbuttons.h"

#include "shell/helpviewer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

TDialogButtons AddDialogButtons(QDialog &dialog, const TDialogButtonNames &names, std::function<bool()> apply,
                                int helpContext)
{
    TDialogButtons buttons;
    // Made in the dialog: only a button already in it becomes the dialog's own default button.
    buttons.box = new QDialogButtonBox(&dialog);
    if (names.apply) {
        buttons.apply = buttons.box->addButton(QStringLiteral("Accept &w/o close"), QDialogButtonBox::ApplyRole);
        buttons.apply->setObjectName(QLatin1String(names.apply));
        // The result of apply is ignored here: this button never closes the dialog, whatever apply
        // reports.
        QObject::connect(buttons.apply, &QPushButton::clicked, &dialog, [apply] { apply(); });
    }
    buttons.accept = buttons.box->addButton(QStringLiteral("&Accept"), QDialogButtonBox::AcceptRole);
    buttons.accept->setObjectName(QLatin1String(names.accept));
    buttons.accept->setDefault(true);
    buttons.cancel = buttons.box->addButton(QDialogButtonBox::Cancel);
    buttons.cancel->setObjectName(QLatin1String(names.cancel));
    buttons.help = buttons.box->addButton(QDialogButtonBox::Help);
    buttons.help->setObjectName(QLatin1String(names.help));
    // Accept closes the dialog only when apply returns true; on false the dialog stays open with
    // the user's input as it was.
    QObject::connect(buttons.accept, &QPushButton::clicked, &dialog, [&dialog, apply] {
        if (apply())
            dialog.accept();
    });
    QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(buttons.help, &QPushButton::clicked, &dialog, [helpContext] { ShowHelpContext(helpContext); });
    return buttons;
}
