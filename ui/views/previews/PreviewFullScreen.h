#pragma once
// The full-screen preview of an embedded preview's drawing, run modally
// (defined beside the preview dialog).

class CChildCadViewer;

void OpenFullScreenPreview(CChildCadViewer& viewer);
