#pragma once
// Tolerant comparison of a drawn picture with a stored reference PNG: anti-
// aliasing-free drawings still differ by a pixel here and there between
// library versions, so a small share of pixels may be off.

#include <QImage>

#include <filesystem>
#include <string>

struct ImageCompareOptions {
    // A pixel is off when one of its channels differs by more than this.
    int channelTolerance = 32;
    // The picture matches while at most this share of its pixels is off.
    double maxOffShare = 0.005;
};

struct ImageCompareResult {
    bool matches = false;
    long long offPixels = 0;
    double offShare = 1.0;
    // Why it did not match, naming the kept files.
    std::string message;
};

// Compares the picture with the reference. On a mismatch (or a missing or
// differently sized reference) the picture and a difference image (off pixels
// red on a faded copy) are written into keepFolder as <stem>-actual.png and
// <stem>-diff.png. With the environment variable OMBRIX_WRITE_REFERENCE=1 a
// missing reference is written from the picture instead (check it by eye).
ImageCompareResult CompareWithReference(const QImage& picture, const std::filesystem::path& reference,
                                        const std::filesystem::path& keepFolder,
                                        const ImageCompareOptions& options = {});
