#pragma once
// The market weight-index strip of the main window: one array of
// time-stamped points sent by the service (message type 13), drawn as two
// plots side by side: plot 0 the market long/short trend line, plot 1 the
// 龍 and 鳳 lines. The array scrolls by dropping its oldest slots and is kept
// from one run to the next in "Weight.dat" ("CWeight.dat" in the Simplified
// edition) when saving is on.

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace vxap {

// One point of the strip: 16 bytes, the same layout in memory and in the
// file (little-endian).
struct WeightPoint {
    std::int32_t time = 0; // seconds; the hour of day is (time mod 86400) / 3600
    std::int32_t trendValue = 0; // plot 0
    std::int32_t dragonValue = 0; // plot 1, red (龍)
    std::int32_t phoenixValue = 0; // plot 1, blue (鳳)

    static constexpr int kRecordSize = 16;
    void toBytes(char* out) const;
    static WeightPoint fromBytes(const char* in);
    friend bool operator==(const WeightPoint&, const WeightPoint&) = default;
};

class C_WEIGHT_INDEX {
public:
    static constexpr double kFileTag = 1.02;
    static constexpr int kStepShown = 30; // slots added or removed by the arrows

    // The two targets are not owned; the work folder holds the strip's file.
    C_WEIGHT_INDEX(QImage* image0, QImage* image1, bool simplifiedEdition, const QString& workFolder);
    // Saves the strip first when saving is on.
    ~C_WEIGHT_INDEX();
    C_WEIGHT_INDEX(const C_WEIGHT_INDEX&) = delete;
    C_WEIGHT_INDEX& operator=(const C_WEIGHT_INDEX&) = delete;

    void setSaveInfo(bool on) { m_saveInfo = on; }
    bool saveInfo() const { return m_saveInfo; }

    // Message type 13: kind (1 byte), n (int16), then n entries; kind 0
    // entries are {time int32, value int16}, kind 1 entries {time int32,
    // three int16 values}. Other kinds store nothing. Both plots are drawn.
    void TakeWeightPayload(const char* data, int length);
    // Draws plot 0 or 1 into its target; any other number does nothing.
    // When nothing can be drawn the target keeps its previous picture.
    void DrawStrip(int plot);
    // The arrows: 30 slots more (wider) or fewer shown, kept within 30 ...
    // capacity (capacity itself when it is below 30).
    void ChangePointsShown(bool wider);
    // Writes the file when the array exists; false when it could not be written.
    bool SaveStrip() const;
    // Reads the file back (offline); a missing, damaged or mistagged file
    // leaves the strip as it was. Both plots are drawn in every case.
    bool LoadStrip();

    // Makes a new zero-filled array of n slots when the current one is
    // smaller: the old points are discarded.
    void EnsureCapacity(int n);
    // Stores the point after the others; a full array first drops its oldest
    // slots (half of them up to 40 slots, otherwise 20).
    void AppendPoint(const WeightPoint& point);

    // The level lines of a range split in k steps, top down: values truncated
    // to multiples of 10, leaving out 0 (the zero line carries the only "0").
    static std::vector<std::int64_t> levelValues(std::int64_t max, double step, int k);

    QString fileName() const { return m_fileName; }
    QString filePath() const;
    int pointsShown() const { return m_pointsShown; }
    int capacity() const { return m_capacity; }
    int count() const { return m_count; }
    const std::vector<WeightPoint>& points() const { return m_points; }

private:
    QImage* m_images[2];
    QString m_fileName;
    QString m_workFolder;
    bool m_simplified;
    bool m_saveInfo = false;
    int m_pointsShown = 0;
    int m_capacity = 0;
    int m_count = 0;
    int m_plotWidth = 0;
    int m_plotHeight = 0;
    QImage m_workImage;
    std::vector<WeightPoint> m_points;
};

} // namespace vxap
