#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/csv/csv_row.h"
#include "core/locations/location_text.h"

namespace qr {

/// One distinct building-and-room pair of the rows.
struct RoomEntry {
    QString buildingKey;  ///< normalised building the pair was found under
    QString roomKey;      ///< normalised room the pair was found under
    QString building;     ///< display text of the building (the caption)
    QString room;         ///< display text of the room (the editable value)

    friend bool operator==(const RoomEntry&, const RoomEntry&) = default;
};

/// Which entry of each draft list every row stood for when the drafts were built from the rows:
/// an entry's text is written to these rows and no others, so an entry given another entry's
/// text and saved (the two then share a key) still takes only its own rows when it is changed
/// again. Never changed once built, so a save working on a copy of the drafts shares it.
struct RowOwners {
    static constexpr int kNone = -1;  ///< a row without a site or tester
    // One per row, in row order: the index of the entry in `sites`, `buildings`, `rooms`
    // and `testers`, or kNone.
    std::vector<int> site;
    std::vector<int> building;
    std::vector<int> room;
    std::vector<int> tester;
    /// One per room entry: the building entry of its rows, whose text is its caption.
    std::vector<int> roomBuilding;
};

/// The editable drafts of the distinct sites, buildings, rooms and testers of a job's rows,
/// and their application back to the rows. The controller works on the very rows it was
/// given and changes them in place.
class LocationEditorController {
public:
    /// Keeps the rows and the path, fills missing buildings and rooms, builds the drafts.
    LocationEditorController(QString csvPath, std::shared_ptr<Rows> rows);

    std::shared_ptr<Rows> rows;
    QString csvPath;
    QStringList sites;
    QStringList buildings;
    QList<RoomEntry> rooms;
    QStringList testers;
    QStringList siteKeys;
    QStringList buildingKeys;
    QStringList testerKeys;
    /// The folder the corrected CSV is written into; empty: the documents folder.
    QString outputFolder;
    /// The rows of each entry, made with the lists by `rebuildDraftsFromRows`.
    std::shared_ptr<const RowOwners> owners;

    /// Identity of a location text: trimmed, white space collapsed, lower case.
    static QString normalize(QStringView text) { return location::normalize(text); }
    /// Written and shown form: trimmed, white space collapsed, upper case.
    static QString toDisplay(QStringView text) { return location::toDisplay(text); }

    /// Gives every row a display-form building and room ("NO BUILDING" / "UNKNOWN ROOM" when
    /// missing) under both keys of each column.
    void ensureBuildingAndRoom();
    /// Clears and refills every draft list from the rows, each entry owning the rows that hold
    /// its text; entries given the same text by earlier saves become one.
    void rebuildDraftsFromRows();

    /// Gives each entry's rows its text (sites, buildings, rooms, testers), fills missing
    /// buildings and rooms, writes the corrected CSV into `outputFolder` and returns
    /// its path. Throws qr::Error when the folder or the file cannot be written; the rows and
    /// drafts have been changed by then and the next save writes them.
    QString applyEditsAndSaveCorrectedCsv();
    /// The first half of the above: the drafts applied to the rows, and missing buildings and
    /// rooms filled, without writing anything.
    void applyEdits();
    /// Writes the rows to the corrected CSV in `outputFolder` and returns its path.
    QString saveCorrectedCsv(const Rows& rows) const;

    /// The corrected file's name: the working file's name with ".csv" made "_corrected.csv".
    static QString correctedFileName(const QString& csvPath);
    /// The text of the corrected file for the rows (header and quoted values, LF endings).
    static QByteArray correctedCsvText(const Rows& rows);
    /// The same text in pieces that follow one another (made side by side for a large job),
    /// so that writing it needs no joined copy.
    static QList<QByteArray> correctedCsvPieces(const Rows& rows);

    static inline const QString noBuilding = QStringLiteral("NO BUILDING");
    static inline const QString unknownRoom = QStringLiteral("UNKNOWN ROOM");

private:
    void _applySites();
    void _applyBuildings();
    void _applyRooms();
    void _applyTesters();
};

}  // namespace qr
