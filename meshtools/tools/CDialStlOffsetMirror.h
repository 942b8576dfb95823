#pragma once
// Dialog 579: one solid grown or shrunk by an offset (along the vertex
// normals, or simulated by scaling about its box centre) and mirrored across
// a coordinate plane through the origin or its centre. The changes add up on
// the solid until it is read again.

#include "meshtools/tools/CDialStlPreview.h"
#include "mesh/tools/CStlOffsetMirror.h"

#include <filesystem>

class CEditLength;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CDialStlOffsetMirror : public CDialStlPreview {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 579;
    static constexpr int kPathId = 1003;
    static constexpr int kBrowseId = 1936;
    static constexpr int kInfoId = 2445;
    static constexpr int kReloadId = 2072;
    static constexpr int kSaveAsId = 2182;
    static constexpr int kSaveId = 2295;
    static constexpr int kOffsetEditId = 2421;
    static constexpr int kRealOffsetId = 2422;
    static constexpr int kSimulatedOffsetId = 2423;
    static constexpr int kApplyOffsetId = 2424;
    static constexpr int kApplyMirrorId = 2425;
    static constexpr int kReferenceId = 2427;
    // Radio buttons of the planes XY, XZ and YZ.
    static constexpr int kPlaneXYId = 1300;
    static constexpr int kPlaneXZId = 1301;
    static constexpr int kPlaneYZId = 1302;

    explicit CDialStlOffsetMirror(QWidget* parent = nullptr);

    // Reads the file's first solid; false when it cannot be used.
    bool LoadFile(const std::filesystem::path& path);

    CStlOffsetMirror& Tool() { return m_tool; }
    CEditLength* OffsetEdit() const { return m_offset; }
    QComboBox* Reference() const { return m_reference; }

    void OnBrowse();
    void OnApplyOffset();
    void OnApplyMirror();
    void OnReload();
    void OnSave();
    void OnSaveAs();
    void OnInfo();
    void UpdateButtons();

protected:
    void OnInitDialog() override;

private:
    void ShowSolids();

    CStlOffsetMirror m_tool;
    CEditLength* m_offset = nullptr;
    QComboBox* m_reference = nullptr;
    QLineEdit* m_path = nullptr;
};
