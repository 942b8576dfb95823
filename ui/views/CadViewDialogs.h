#pragma once
// The dialogs that the drawing window's menus open, as ports the program
// fills at start-up: a dialog lives in a folder above the views. A port left
// empty makes its entry say that the command cannot be applied yet. Each
// port runs its dialog for the view and returns true when it ended with OK
// (having written back what it changed).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CCadDrawing;
class CCurve;
class CQVKCurves;
class CViewCad;
class QWidget;
struct CDrawContext;

// What the background image dialog gives back: the file and how its size is
// found (1: calibrated afterwards, 2: width given, 3: height given, other: from
// the file), the sizes in millimetres.
struct BackgroundImageChoice {
    double unitFactor = 1.0;
    std::string unitAbbrev;
    std::string file;
    int sizeChoice = 0;
    double width = 0.0;
    double height = 0.0;
};

struct CadViewDialogs {
    using Port = std::function<bool(CViewCad&)>;
    Port calculator;  // on OK its result is on the clipboard
    Port units;       // the collection's unit and scale
    Port hotKeys;
    Port aliases;
    Port selectionFilter;
    Port fileInfo;
    Port layers;
    Port linetypes;
    Port colours;  // the current colour (mode 0)
    Port lineweights;
    Port textStyles;
    Port hatchStyles;
    Port snaps;
    Port printerSetup;
    // Foam cutting: the cut dialogs, on parts already in millimetres.
    std::function<bool(CViewCad&, CCadDrawing& parts)> simpleCut;    // a temporary drawing of the parts
    std::function<bool(CViewCad&, CQVKCurves& parts)> foamWizard;    // with nesting into blocks
    std::function<bool(CViewCad&, CCurve& profile)> alongVectorCut;  // one polyline profile
    // The tapered part dialog on the first two parts (in the drawing's unit),
    // and the archive of tapered parts.
    std::function<bool(CViewCad&, CQVKCurves& parts)> taperedPart;
    Port taperedArchive;
    // The importers of regions (or of one polyline) from a file for cutting:
    // they show their own file dialog; true with the result appended to out.
    std::function<bool(CViewCad&, CQVKCurves& out)> importRegions;
    std::function<bool(CViewCad&, CQVKCurves& out)> importPolyline;
    // Whether the main frame shows the clean screen.
    std::function<bool()> cleanScreenOn;
    // The hatch fill colour (the colour dialog without by layer and by block).
    Port hatchColours;
    // Shows a page of the program's help file; an empty page opens its contents.
    std::function<void(const std::string& page)> help;
    // Printing: the print dialog of a job of pageCount pages on printer (false
    // cancels; from and to may narrow the pages), and the file the PDF file
    // printer writes (empty cancels).
    std::function<bool(CViewCad&, const std::string& printer, int pageCount, int& fromPage, int& toPage)> printDialog;
    std::function<std::string(CViewCad&, const std::string& proposed)> choosePdfFile;
    // The multi-page preview of the active sheet; without it the preview widget opens on its own.
    std::function<void(CViewCad&, QWidget* preview)> showPreview;
    // The outside DWG/DXF converter: converts source to an R12 DXF and hands
    // its path to load while the converted file exists; load's result, or 0
    // when nothing was converted (the port has said why).
    std::function<int(CViewCad&, const std::filesystem::path& source,
                      const std::function<int(const std::filesystem::path& dxf)>& load)>
        importThroughConverter;
    // Asks for the target and writes the drawing through the converter: mode 0
    // DWG, 1 DXF, 2 binary DXF. True when a file was written.
    std::function<bool(CViewCad&, CQVKCurves& curves, CDrawContext& context, int mode)> exportThroughConverter;
    Port converterSetup;
    // The background image dialog: on OK choice holds the file and its size.
    std::function<bool(CViewCad&, BackgroundImageChoice& choice)> backgroundImage;
    // A converted file became the document's name: the recent files and window tabs follow.
    std::function<void(CViewCad&, const std::string& path)> documentRenamed;
    // The AutoTrace dialog on the drawing's background image; on OK traced
    // holds the elements to add.
    std::function<bool(CViewCad&, CCadDrawing& source, CQVKCurves& traced)> autoTrace;
    // The chooser of a click that hits several entities (ids of the view's
    // drawing, in the pick's order): the index taken, -1 when none is.
    std::function<int(CViewCad&, const std::vector<int32_t>& ids)> selectSingleObject;
};

CadViewDialogs& GetCadViewDialogs();
