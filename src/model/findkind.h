#pragma once

// The kinds of element a search finds; the list report names the kinds its rows show in a diagram.

/// What a hit is; placed kinds name the role the element plays in its diagram.
enum class FindKind : unsigned char {
    Diagram,
    Barrier,
    Gate,
    EventBranch,
    InitialCondition,
    IntermediateCondition,
    CriticalEvent,
    Consequence,
    Measure,
    Condition, ///< a condition placed in no diagram
    CommonElement,
    BarrierType,
    GenericBarrier,
    ManagementIssue
};
