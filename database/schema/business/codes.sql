-- Code lists: the list types, their codes, and per code and warehouse the general-ledger
-- account and the secondary-harvest donor value.

CREATE TABLE IF NOT EXISTS tblCodeType (
    CodeTypeID citext NOT NULL,
    CodeTypeName citext,
    CONSTRAINT PK_tblCodeType PRIMARY KEY (CodeTypeID)
);

-- The key refuses a second copy of a code; the seed rows rely on it.
CREATE TABLE IF NOT EXISTS tblCode (
    CodeTypeID citext NOT NULL,
    CodeID citext NOT NULL,
    CodeName citext,
    CONSTRAINT PK_tblCode PRIMARY KEY (CodeTypeID, CodeID)
);

CREATE TABLE IF NOT EXISTS tblCodeXGLAcct (
    CodeTypeID citext,
    CodeID citext,
    WarehouseID integer,
    PostToGL flag NOT NULL DEFAULT 0,
    GLAcct citext,
    UseSecHarDV flag NOT NULL DEFAULT 0,
    Amount numeric(19,4) NOT NULL DEFAULT 0
);
