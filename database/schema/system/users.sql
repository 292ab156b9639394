-- The users of each connection. A user name is unique within its connection; letter case does
-- not tell two users apart.
CREATE TABLE IF NOT EXISTS tblUser (
    UserName citext NOT NULL,
    Password citext,
    GroupID citext,
    WarehouseID integer,
    SysID integer NOT NULL DEFAULT 0,
    AllocateOnOrder flag NOT NULL DEFAULT 1,
    EMail citext NULL,
    FullName citext NULL,
    TransDatesOverride flag NOT NULL DEFAULT 0,
    UserDisabled flag NOT NULL DEFAULT 0,
    UserAllowChangePrice flag NOT NULL DEFAULT 0,
    UserAllowChangeSFee flag NOT NULL DEFAULT 0,
    UserAllowDeleteLogDet flag NOT NULL DEFAULT 0,
    UserAllowChangeDV flag NOT NULL DEFAULT 0,
    UserHideSetToZero flag NOT NULL DEFAULT 0,
    PasswordChangeRequired flag NOT NULL DEFAULT 0,
    -- The upgrade that adds the column fixes its default to the day of that upgrade.
    LastPasswordChange timestamp(0) NOT NULL DEFAULT CURRENT_DATE,
    HashPassword citext NOT NULL DEFAULT '',
    CONSTRAINT PK_tblUser PRIMARY KEY (UserName, SysID)
);
