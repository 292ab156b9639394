-- IncrementDate: the first day after the given one on which the food bank is open, at midnight:
-- weekend days it does not open (tblFoodbankPortal), single closed days and closed periods
-- (tblClosedDate, both ends whole days) are stepped over until an open day is reached. NULL when
-- no open day comes within ten years.
-- Call: SELECT IncrementDate(start date)
CREATE OR REPLACE FUNCTION IncrementDate(
    p_DateStart timestamp)
RETURNS timestamp
LANGUAGE plpgsql
STABLE
SET search_path FROM CURRENT
AS $$
DECLARE
    v_day date;
    v_last date;
    v_saturdays smallint;
    v_sundays smallint;
    v_through date;
BEGIN
    IF p_DateStart IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT OpenSaturdays, OpenSundays INTO v_saturdays, v_sundays FROM tblFoodbankPortal LIMIT 1;

    v_day := p_DateStart::date + 1;
    v_last := v_day + interval '10 years';
    WHILE v_day <= v_last LOOP
        IF v_saturdays = 0 AND extract(isodow FROM v_day) = 6
           OR v_sundays = 0 AND extract(isodow FROM v_day) = 7
           OR EXISTS (SELECT 1 FROM tblClosedDate
                       WHERE ClosedDate::date = v_day AND ClosedThroughDate IS NULL) THEN
            v_day := v_day + 1;
            CONTINUE;
        END IF;
        SELECT MAX(ClosedThroughDate::date) INTO v_through
          FROM tblClosedDate
         WHERE ClosedDate::date <= v_day AND v_day <= ClosedThroughDate::date;
        IF v_through IS NOT NULL THEN
            v_day := v_through + 1;
            CONTINUE;
        END IF;
        RETURN v_day::timestamp;
    END LOOP;
    RETURN NULL;
END;
$$;
