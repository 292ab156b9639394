-- The users of each connection. A user name is unique within its connection; letter case does
-- not tell two users apart.
CREATE TABLE IF NOT EXISTS tblUser (
    UserName citext NOT NULL,
    Password citext,
    GroupID citext,
    WarehouseID integer,
    SysID integer NOT NULL DEFAULT 0,
    AllocateOnOrder smallint NOT NULL DEFAULT 1,
    EMail citext NULL,
    FullName citext NULL,
    TransDatesOverride smallint NOT NULL DEFAULT 0,
    UserDisabled smallint NOT NULL DEFAULT 0,
    UserAllowChangePrice smallint NOT NULL DEFAULT 0,
    UserAllowChangeSFee smallint NOT NULL DEFAULT 0,
    UserAllowDeleteLogDet smallint NOT NULL DEFAULT 0,
    UserAllowChangeDV smallint NOT NULL DEFAULT 0,
    UserHideSetToZero smallint NOT NULL DEFAULT 0,
    PasswordChangeRequired smallint NOT NULL DEFAULT 0,
    -- The upgrade that adds the column fixes its default to the day of that upgrade.
    LastPasswordChange timestamp(0) NOT NULL DEFAULT CURRENT_DATE,
    HashPassword citext NOT NULL DEFAULT '',
    CONSTRAINT PK_tblUser PRIMARY KEY (UserName, SysID)
);
