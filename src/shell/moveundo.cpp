#include "shell/moveundo.h"

#include "model/elements.h"

TMoveCommand::TMoveCommand(const QString &text, TBarrierDiagram *diagram, std::vector<PositionChange> changes,
                           std::function<void(TBarrierDiagram *, bool)> shown)
    : QUndoCommand(text), m_diagram(diagram), m_changes(std::move(changes)), m_shown(std::move(shown))
{
}

void TMoveCommand::undo()
{
    // Last moved, first put back: a position written twice in one move ends as it began.
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
        it->position->FPosNo = it->beforeNo;
        it->position->FPosMe = it->beforeMe;
    }
    m_done = false;
    if (m_shown)
        m_shown(m_diagram, true);
}

void TMoveCommand::redo()
{
    // Pushing the command runs redo: the move itself has been made already.
    if (m_done)
        return;
    for (const PositionChange &change : m_changes) {
        change.position->FPosNo = change.afterNo;
        change.position->FPosMe = change.afterMe;
    }
    m_done = true;
    if (m_shown)
        m_shown(m_diagram, false);
}
