/*
 * Judges a drawn picture against a stored PNG and leaves evidence on disk when they disagree.
 * CompareWithReference brings both to one pixel format, settles a missing reference or a different
 * size first, then counts off pixels and paints the difference image in the same pass. Every
 * failing path ends in Keep, whose text closes the message.
 */
#include "tests/support/ImageCompare.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

// Only the exact value "1" turns writing on; "0", "true" or an empty value count as off.
bool WriteReferenceAsked()
{
    const char* v = std::getenv("OMBRIX_WRITE_REFERENCE");
    return v && std::strcmp(v, "1") == 0;
}

// The returned text starts with a space and stands in brackets, so callers append it straight to
// their message. diff is null when no pixels were compared; then only the picture is kept.
std::string Keep(const QImage& picture, const QImage* diff, const std::filesystem::path& reference,
                 const std::filesystem::path& keepFolder)
{
    std::error_code ec;
    std::filesystem::create_directories(keepFolder, ec);
    const std::string stem = reference.stem().string();
    const std::filesystem::path actual = keepFolder / (stem + "-actual.png");
    std::string kept = " (picture kept as " + actual.string();
    picture.save(QString::fromStdString(actual.string()), "PNG");
    if (diff) {
        const std::filesystem::path d = keepFolder / (stem + "-diff.png");
        diff->save(QString::fromStdString(d.string()), "PNG");
        kept += ", differences as " + d.string();
    }
    return kept + ")";
}

}  // namespace

ImageCompareResult CompareWithReference(const QImage& picture, const std::filesystem::path& reference,
                                        const std::filesystem::path& keepFolder, const ImageCompareOptions& options)
{
    ImageCompareResult r;
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    std::error_code ec;
    if (!std::filesystem::exists(reference, ec)) {
        if (WriteReferenceAsked()) {
            std::filesystem::create_directories(reference.parent_path(), ec);
            actual.save(QString::fromStdString(reference.string()), "PNG");
            r.matches = true;
            r.offShare = 0.0;
            return r;
        }
        r.message = "no reference " + reference.string() + Keep(actual, nullptr, reference, keepFolder);
        return r;
    }
    // A file that cannot be decoded gives a null image of 0x0, which a picture with pixels meets
    // as a size mismatch below.
    const QImage expected = QImage(QString::fromStdString(reference.string())).convertToFormat(QImage::Format_RGB32);
    if (expected.size() != actual.size()) {
        r.message = "reference " + reference.string() + " is " + std::to_string(expected.width()) + "x" +
                    std::to_string(expected.height()) + ", the picture " + std::to_string(actual.width()) + "x" +
                    std::to_string(actual.height()) + Keep(actual, nullptr, reference, keepFolder);
        return r;
    }
    QImage diff(actual.size(), QImage::Format_RGB32);
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(diff.scanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int off = std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                                      std::abs(qBlue(a[x]) - qBlue(e[x]))});
            // The largest channel difference decides: with a tolerance of 32, a red value off by
            // 32 still passes and one off by 33 does not.
            if (off > options.channelTolerance) {
                ++r.offPixels;
                d[x] = qRgb(255, 0, 0);
            } else {
                // Squeezes the grey into 192 to 255, so black lines of the reference stay visible
                // but pale beside the red.
                const int grey = 192 + qGray(e[x]) / 4;
                d[x] = qRgb(grey, grey, grey);
            }
        }
    }
    const long long total = static_cast<long long>(actual.width()) * actual.height();
    r.offShare = total > 0 ? static_cast<double>(r.offPixels) / static_cast<double>(total) : 0.0;
    // The limit itself still matches: of 200x100 = 20000 pixels at 0.005, 100 may be off, 101
    // fail.
    r.matches = r.offShare <= options.maxOffShare;
    if (!r.matches)
        r.message = std::to_string(r.offPixels) + " of " + std::to_string(total) + " pixels differ from " +
                    reference.string() + Keep(actual, &diff, reference, keepFolder);
    return r;
}
