#pragma once
// One character of a TrueType font as closed polylines: its native outline is
// loaded through the device context's outline service and each contour becomes
// one closed polyline, quadratic pieces flattened into chords.

#include "platform/gdi/GlyphOutlineService.h"

#include <cstdint>
#include <memory>
#include <vector>

// The polyline entity that a contour is written into.
class IGlyphContour {
public:
    virtual ~IGlyphContour() = default;
    virtual bool IsPolyline() const = 0;
    // Starts the polyline with one vertex.
    virtual void StartPolyline(double x, double y) = 0;
    // A vertex equal to the last one adds nothing.
    virtual void AppendVertex(double x, double y) = 0;
};

// Where the contours go: one new entity per contour.
class IGlyphContourSink {
public:
    virtual ~IGlyphContourSink() = default;
    virtual IGlyphContour& AppendContour() = 0;
};

// A sink that keeps the polylines as vertex lists.
class CGlyphPolylines : public IGlyphContourSink {
public:
    struct Vertex {
        double x = 0.0;
        double y = 0.0;
        bool operator==(const Vertex&) const = default;
    };

    class Polyline : public IGlyphContour {
    public:
        bool IsPolyline() const override { return !m_vertices.empty(); }
        void StartPolyline(double x, double y) override { m_vertices.assign(1, Vertex{x, y}); }
        void AppendVertex(double x, double y) override;
        const std::vector<Vertex>& Vertices() const { return m_vertices; }
        // Shoelace area, positive counter-clockwise.
        double SignedArea() const;
        bool IsClosed() const { return m_vertices.size() > 2 && m_vertices.front() == m_vertices.back(); }

    private:
        std::vector<Vertex> m_vertices;
    };

    IGlyphContour& AppendContour() override;
    std::size_t Count() const { return m_polylines.size(); }
    const Polyline& At(std::size_t i) const { return *m_polylines[i]; }

private:
    std::vector<std::unique_ptr<Polyline>> m_polylines;
};

class Glyph {
public:
    Glyph() = default;
    ~Glyph() { Free(); }

    Glyph(const Glyph&) = delete;
    Glyph& operator=(const Glyph&) = delete;

    // Loads the character's native outline in the described font. False (no
    // outline held) without a font description or service, or when the service
    // fails; the context keeps its previous font either way.
    bool Load(uint32_t character, IGlyphOutlineService* dc, const LogFont* font);
    bool IsLoaded() const { return m_loaded; }
    // One closed polyline per contour of the loaded outline; every coordinate v
    // becomes v x scale + offset, truncated toward zero.
    void AppendContours(IGlyphContourSink& sink, int xOffset, int yOffset) const;
    void Free();

    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    double GetRotation() const { return m_rotation; }
    void SetRotation(double degrees) { m_rotation = degrees; }
    const GlyphMetrics& GetMetrics() const { return m_metrics; }
    const Mat2& GetTransformation() const { return m_transformation; }
    uint32_t GetCharacter() const { return m_character; }
    uint32_t GetBufferSize() const { return m_cbBuffer; }
    const std::vector<uint8_t>& GetBuffer() const { return m_lpvBuffer; }

    // An outline held as it stands, as a load would leave it (native format).
    void SetOutline(std::vector<uint8_t> buffer);

private:
    void ComputeTransformation();
    int Convert(Fixed v, int offset) const;

    double m_scale = 0.75;
    bool m_loaded = false;
    uint32_t m_cbBuffer = 0;
    double m_rotation = 0.0;  // degrees
    GlyphMetrics m_metrics;
    std::vector<uint8_t> m_lpvBuffer;
    Mat2 m_transformation;
    uint32_t m_character = 0;
};

// Appends the quadratic piece A-B-C to the entity as 8 chords (three halvings).
// Points are 16.16 values. Returns true.
bool GlyphQuadraticToChords(IGlyphContour& entity, const PointFx& a, const PointFx& b, const PointFx& c);
