#pragma once

#include <functional>

class QDialog;
class QDialogButtonBox;
class QPushButton;

/// The bottom row the options dialogs share: "Accept w/o close", "Accept" (the default button),
/// Cancel and Help.
struct TDialogButtons
{
    QDialogButtonBox *box = nullptr;
    QPushButton *apply = nullptr; // none when the dialog has no "Accept w/o close"
    QPushButton *accept = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *help = nullptr;
};

/// The object names of the buttons, as each dialog has always named them; a null apply name
/// leaves "Accept w/o close" out.
struct TDialogButtonNames
{
    const char *apply;
    const char *accept;
    const char *cancel;
    const char *help;
};

/// Makes the row in dialog (the caller lays out box). "Accept w/o close" runs apply; "Accept" runs it
/// and closes the dialog when it succeeded; Cancel rejects; Help shows helpContext.
TDialogButtons AddDialogButtons(QDialog &dialog, const TDialogButtonNames &names, std::function<bool()> apply,
                                int helpContext);
