#include "graphics/canvas.h"
#include "graphics/graphelements.h"

// Painting comes with the drawing toolkit; until then a pass fixes the geometry only.

void TConditionElement::DrawElement(TCanvas &, const TDiagramScale &Scale)
{
    place(Scale);
}

void TBarrierElement::DrawElement(TCanvas &, const TDiagramScale &Scale)
{
    place(Scale);
}

void TGateElement::DrawElement(TCanvas &, const TDiagramScale &Scale)
{
    place(Scale);
}

void TEventBranchElement::DrawElement(TCanvas &, const TDiagramScale &Scale)
{
    place(Scale);
}

void TMeasureElement::DrawElement(TCanvas &, const TDiagramScale &Scale)
{
    place(Scale);
}

void TGraphElement::GhostDraw(TCanvas &, const TDiagramScale &) {}

void TGraphElement::AddGhost(TCanvas &, const TDiagramScale &) {}

void TGraphElement::RemoveGhost(TCanvas &) {}

void TGraphElements::DrawElements(TCanvas &, const TDiagramScale &Scale)
{
    placeElements(Scale);
}
