#pragma once
// Numbers read from the banner's fields. Quote values are written by the
// portal, in the portal's number format, whatever the desktop's locale is;
// thresholds are the program's own captions, in plain decimal form.
#include <QString>
#include <QStringView>
#include <optional>

namespace brivana {

// The number format of the quote portal: by default "." is the decimal mark
// and "," groups thousands; a locale name ("de_DE", "fr_FR") names another.
// Built once; reading a number then costs no locale look-up.
class PortalNumberFormat {
  public:
    // An empty or blank name gives the default format.
    explicit PortalNumberFormat(const QString& localeName = QString());

    // The value of a quote text: blanks around, an optional sign, digits with
    // the format's group separator between groups of three, and an optional
    // decimal mark with digits. Nothing (empty, letters, wrong grouping, not
    // finite) when the text is not such a number.
    std::optional<double> value(QStringView text) const;

    const QString& localeName() const { return name_; }

  private:
    bool isGroup(QChar c) const;

    QString name_;
    QChar decimal_ = QLatin1Char('.');
    QChar group_ = QLatin1Char(',');
    bool spaceGroups_ = false; // the format groups with a blank: any blank counts
};

// The value of a threshold caption: strictly a plain decimal number (optional
// sign, digits with at most one "." as the point, optional exponent), finite.
std::optional<double> ThresholdValue(QStringView text);

} // namespace brivana
