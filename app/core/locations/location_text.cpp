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
    forms.displayKey = location::normalize(forms.display);
    return _memo.emplace(raw.toString(), std::move(forms)).first->second;
}

}  // namespace qr
