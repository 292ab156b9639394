-- The web portal's allocation page and its header image. A site changes the texts and paths;
-- only a missing page is added.
INSERT INTO tblPortal (PortalType, PortalIntro, ImageVirtualPath, ImagePhysicalPath)
SELECT 'ALLOCATION', 'DEFAULT INTRO REPLACE THIS TEXT DURING SITE SETUP',
       'http://localhost/AllocWeb', E'C:\\Inetpub\\'
WHERE NOT EXISTS (SELECT 1 FROM tblPortal WHERE PortalType = 'ALLOCATION');

INSERT INTO tblPortalDet (PortalID, FoodbankHeaderImg)
SELECT p.PortalID, 'Nothing.gif'
FROM tblPortal p
WHERE p.PortalID = (SELECT MIN(PortalID) FROM tblPortal WHERE PortalType = 'ALLOCATION')
  AND NOT EXISTS (SELECT 1 FROM tblPortalDet d WHERE d.PortalID = p.PortalID);

-- The portal's default style theme.
INSERT INTO tblCSSTheme (CSSName)
SELECT 'DEFAULT'
WHERE NOT EXISTS (SELECT 1 FROM tblCSSTheme WHERE CSSName = 'DEFAULT');

-- Its properties, only while the theme has none, so a site's later changes stand.
INSERT INTO tblCSSDetail (CSSThemeID, Sector, Property, Value)
SELECT t.CSSThemeID, v.Sector, v.Property, v.Value
FROM tblCSSTheme t
CROSS JOIN (VALUES
    (1, 'html', 'background', '#FFFFFF'),
    (2, 'body', 'font-family', 'Century Gothic'),
    (3, 'MyTable', 'background', '#000000'),
    (4, 'MyTable', 'border-color', '#000000'),
    (5, 'MyTable', 'border-width', '1'),
    (6, 'MyTableHeader', 'background-color', '#303030'),
    (7, 'MyTableHeader', 'border-color', '#303030'),
    (8, 'MyTableHeader', 'color', '#FFFFFF'),
    (9, 'MyTblInnerGrpHDRCells', 'background-color', '#cccccc'),
    (10, 'MyTblInnerGrpHDRCells', 'border-color', '#303030'),
    (11, 'MyTblInnerGrpHDRCells', 'color', '#000000'),
    (12, 'MyTableInnerHeader', 'background-color', '#ddeeff'),
    (13, 'MyTableInnerHeader', 'color', '#202020'),
    (14, 'MyTableInnerHeader', 'border-width', '0'),
    (15, 'MyTableInnerTable', 'background-color', '#000000'),
    (16, 'MyTableInnerTable', 'border-width', '0'),
    (17, 'MyTableInnerTable', 'color', '#000000'),
    (18, 'MyTableInnerCells', 'background-color', '#ffeedd'),
    (19, 'MyTableInnerCells', 'border-width', '0'),
    (20, 'DataGridCells', 'background-color', '#ffeedd'),
    (21, 'DataGridCells', 'color', '#000000'),
    (22, 'DataGridCells', 'border-width', '0'),
    (23, 'DataGridCells', 'font-family', 'century'),
    (24, 'DataGridCells', 'font', 'century'),
    (25, 'DataGridCells', 'font-weight', 'bold'),
    (26, 'DataGridHeader', 'background-color', '#303030'),
    (27, 'DataGridHeader', 'color', '#000000'),
    (28, 'DataGridHeader', 'text-align', 'center'),
    (29, 'DataGridHeader', 'font-family', 'century'),
    (30, 'DataGridHeader', 'font', 'century'),
    (31, 'DataGridHeader', 'font-weight', 'bold')
) AS v (Seq, Sector, Property, Value)
WHERE t.CSSThemeID = (SELECT MIN(CSSThemeID) FROM tblCSSTheme WHERE CSSName = 'DEFAULT')
  AND NOT EXISTS (SELECT 1 FROM tblCSSDetail d WHERE d.CSSThemeID = t.CSSThemeID)
ORDER BY v.Seq;

-- Two properties that later versions added to the theme: each once, when missing.
INSERT INTO tblCSSDetail (CSSThemeID, Sector, Property, Value)
SELECT t.CSSThemeID, v.Sector, v.Property, v.Value
FROM tblCSSTheme t
CROSS JOIN (VALUES
    ('body', 'color', '#000000'),
    ('MyTableInnerCells', 'color', '#000000')
) AS v (Sector, Property, Value)
WHERE t.CSSThemeID = (SELECT MIN(CSSThemeID) FROM tblCSSTheme WHERE CSSName = 'DEFAULT')
  AND NOT EXISTS (SELECT 1 FROM tblCSSDetail d
                  WHERE d.CSSThemeID = t.CSSThemeID
                    AND d.Sector = v.Sector AND d.Property = v.Property);
