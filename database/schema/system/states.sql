-- State abbreviations of the address pick lists.
CREATE TABLE IF NOT EXISTS tblStateAbbr (
    StateID citext NOT NULL,
    CONSTRAINT PK_tblStateAbbr PRIMARY KEY (StateID)
);
