/*
 * Turns raw location texts into display and key forms, remembering them per distinct text, and
 * picks a row's tester from columns listed in order of preference.
 */
#include "core/locations/location_text.h"

#include "core/text_rules.h"

namespace qr {

QString location::normalize(QStringView text) {
    return text::collapseWhiteSpace(text::trimmedView(text)).toLower();
}

QString location::toDisplay(QStringView text) {
    return text::collapseWhiteSpace(text::trimmedView(text)).toUpper();
}

const LocationForms::Forms& LocationForms::of(QStringView raw) {
    auto it = _memo.find(raw);
    if (it != _memo.end()) return it->second;
    Forms forms;
    forms.display = location::toDisplay(raw);
    forms.key = location::normalize(raw);
    // Upper-casing can change letters for good: "ß" displays as "SS", giving "ss" here while key
    // keeps "ß".
    forms.displayKey = location::normalize(forms.display);
    // The map owns a copy of the text, and its elements never move, so references returned earlier
    // survive later insertions.
    return _memo.emplace(raw.toString(), std::move(forms)).first->second;
}

RowTester::RowTester() {
    // The keys come in pairs: a column's header as written, then its normalised form.
    for (const QStringList* keys : {&location::kTesterKeys, &location::kOperatorKeys}) {
        // Six keys per list make three columns each, tester columns first.
        for (qsizetype k = 0; k + 1 < keys->size(); k += 2)
            _columns.emplace_back(QStringList{(*keys)[k], (*keys)[k + 1]});
    }
}

QStringView RowTester::of(const Row& row) {
    for (RowColumn& column : _columns) {
        const QStringView value = text::trimmedView(column.value(row));
        if (!value.isEmpty()) return value;
    }
    return {};
}

}  // namespace qr
