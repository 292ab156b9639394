-- IsOpen: 1 when the food bank takes orders at the given day and time, else 0. Closed on weekend
-- days it does not open, on closed days and on every day of a closed period (its last day
-- included), from the cut-off time of day on (times compared as times: 9:30 is before 14:00),
-- and when the portal settings have no row or no valid cut-off time.
-- Call: SELECT IsOpen(date, 'HH:MM')
CREATE OR REPLACE FUNCTION IsOpen(
    p_DateQuery timestamp,
    p_TimeMilit text)
RETURNS smallint
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
DECLARE
    v_time_pattern constant text := '^\s*([01]?[0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9])?\s*$';
    v_day date := p_DateQuery::date;
    v_saturdays smallint;
    v_sundays smallint;
    v_cutoff text;
BEGIN
    SELECT OpenSaturdays, OpenSundays, CutOffTime
      INTO v_saturdays, v_sundays, v_cutoff
      FROM tblFoodbankPortal
     LIMIT 1;
    IF NOT FOUND OR v_day IS NULL
       OR v_cutoff IS NULL OR v_cutoff !~ v_time_pattern
       OR p_TimeMilit IS NULL OR p_TimeMilit !~ v_time_pattern THEN
        RETURN 0;
    END IF;

    IF v_saturdays = 0 AND extract(isodow FROM v_day) = 6
       OR v_sundays = 0 AND extract(isodow FROM v_day) = 7 THEN
        RETURN 0;
    END IF;

    IF EXISTS (SELECT 1 FROM tblClosedDate
                WHERE ClosedDate::date = v_day AND ClosedThroughDate IS NULL
                   OR ClosedDate::date <= v_day AND v_day <= ClosedThroughDate::date) THEN
        RETURN 0;
    END IF;

    IF trim(p_TimeMilit)::time >= trim(v_cutoff)::time THEN
        RETURN 0;
    END IF;
    RETURN 1;
END;
$$;
