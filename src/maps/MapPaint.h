#pragma once
// What the map window draws over the template, in the order the layers cover each other: the
// points and line objects of the current stage (with the background stages under them), the
// courses ticked as shown (the background stages' in a first pass, the selected course last so
// nothing covers it), then the selection's own highlight. Everything goes through the output
// layer, so the caller installs the screen device and its geometry first. Headless: a test
// records the drawing with a recording device.

#include <QtCore/QtGlobal>
#include <cstdint>
#include <memory>

// Map colours (0x00BBGGRR); the course colours are those of the course overprint.
inline constexpr uint32_t OverprintColor = 0xFF00FF;
inline constexpr uint32_t BackgroundStageColor = 0x808080;
inline constexpr uint32_t HighlightColor = 0x00FFFF;
inline constexpr uint32_t FoundPointColor = 0x800080;

// The map window's selection: kind (TMapSelectionKind), id and the five details.
struct TMapSelection
{
    qint32 Kind = 0;
    qint32 Id = 0;
    qint32 Detail[5] = {};
};

// Background stages other than the current one that lie within the event's stages: their
// courses are drawn in a pass of their own, under the current stage's.
bool HasBackgroundCoursePass();

// The overprint of the map window: points, lines, courses and the selection's highlight, the
// current stage restored afterwards.
void DrawMapOverprint(const TMapSelection &selection);

// A paint comes whenever the program waits for the user, also while an editor holds a point,
// course or line in the record buffers: the paint gives back the buffers, the work course and
// the store positions it found.
class TPaintBuffersGuard
{
public:
    TPaintBuffersGuard();
    ~TPaintBuffersGuard();
    TPaintBuffersGuard(const TPaintBuffersGuard &) = delete;
    TPaintBuffersGuard &operator=(const TPaintBuffersGuard &) = delete;

private:
    struct TSaved;
    std::unique_ptr<TSaved> saved;
};
