-- The menu and permission catalogue, one for all connections, and the grants of user groups
-- per connection. A group exists only as the GroupID of its grants.
CREATE TABLE IF NOT EXISTS tblMenu (
    MenuID citext NOT NULL,
    MenuName citext,
    Description citext NULL,
    CONSTRAINT PK_tblMenu PRIMARY KEY (MenuID)
);

CREATE TABLE IF NOT EXISTS tblMenuGroup (
    GroupID citext NOT NULL,
    MenuID citext NOT NULL,
    SysID integer NOT NULL DEFAULT 0,
    CONSTRAINT PK_tblMenuGroup PRIMARY KEY (GroupID, MenuID, SysID)
);
