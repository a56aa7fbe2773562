#pragma once

#include <QPoint>
#include <QString>
#include <QUndoCommand>

#include <functional>
#include <vector>

class TBarrierDiagram;
class TPosition;

/// One model position before and after a move: both stored points, as they stand in the file.
struct PositionChange
{
    TPosition *position = nullptr;
    QPoint beforeNo, beforeMe;
    QPoint afterNo, afterMe;
};

/// The element positions of a move, for Edit, Undo: undo writes the points back as they were,
/// redo as the move left them. The positions belong to the project: the stack holding the command
/// is emptied before that project goes. shown is called after each undo and redo with the diagram
/// whose elements moved, to show the result, and whether the move was taken back.
class TMoveCommand : public QUndoCommand
{
public:
    TMoveCommand(const QString &text, TBarrierDiagram *diagram, std::vector<PositionChange> changes,
                 std::function<void(TBarrierDiagram *, bool)> shown);

    void undo() override;
    void redo() override;

private:
    TBarrierDiagram *m_diagram;
    std::vector<PositionChange> m_changes;
    std::function<void(TBarrierDiagram *, bool)> m_shown;
    bool m_done = true; // the move was made before the command was pushed
};
