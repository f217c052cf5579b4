/*
 * Fills a comment's fields at construction, with the stamp taken from the clock or given by the
 * caller.
 */
#include "QDspComment.h"

#include <ctime>

QDspComment::QDspComment() = default;

QDspComment::QDspComment(uint16_t type, uint16_t reference, const std::string& text)
    : m_type(type), m_reference(reference), m_text(text)
{
    time_t now = time(nullptr);
    struct tm local;
    // If the conversion fails, the stamp stays all zero. tm_year counts from 1900 and tm_mon from
    // 0, so 124 and 2 become 2024 and 3.
    if (localtime_r(&now, &local))
    {
        m_year = static_cast<uint16_t>(local.tm_year + 1900);
        m_month = static_cast<uint8_t>(local.tm_mon + 1);
        m_day = static_cast<uint8_t>(local.tm_mday);
        m_hour = static_cast<uint8_t>(local.tm_hour);
        m_minutes = static_cast<uint8_t>(local.tm_min);
    }
}

// The stamp is taken as given, without a range check.
QDspComment::QDspComment(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minutes, uint16_t type,
                         uint16_t reference, const std::string& text)
    : m_year(year), m_month(month), m_day(day), m_hour(hour), m_minutes(minutes), m_type(type), m_reference(reference),
      m_text(text)
{
}
