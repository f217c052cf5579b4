#pragma once
#include <cstdint>
#include <string>

// One DSDIFF comment: a time stamp, a type, a reference and a byte-string text.
class QDspComment
{
public:
    QDspComment();
    // Stamped with the current local date and time.
    QDspComment(uint16_t type, uint16_t reference, const std::string& text);
    QDspComment(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minutes, uint16_t type,
                uint16_t reference, const std::string& text);
    virtual ~QDspComment() = default;
    QDspComment(const QDspComment&) = default;
    QDspComment& operator=(const QDspComment&) = default;

    uint16_t GetYear() const { return m_year; }
    uint8_t GetMonth() const { return m_month; }
    uint8_t GetDay() const { return m_day; }
    uint8_t GetHour() const { return m_hour; }
    uint8_t GetMinutes() const { return m_minutes; }
    uint16_t GetType() const { return m_type; }
    uint16_t GetReference() const { return m_reference; }
    const std::string& GetText() const { return m_text; }

private:
    uint16_t m_year = 0;
    uint8_t m_month = 0; // 1 to 12
    uint8_t m_day = 0;
    uint8_t m_hour = 0;
    uint8_t m_minutes = 0;
    uint16_t m_type = 0;
    uint16_t m_reference = 0;
    std::string m_text;
};
