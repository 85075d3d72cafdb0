-- The watch list of scripts/run's demo application directory, so that the
-- banner shows quotes as soon as the demo account signs in. Thresholds lie
-- about 30 % either side of each symbol's price on the demo portal, which
-- stays within a few per cent of it all day: no alert blinks or sounds
-- until the user sets thresholds of their own in the control panel.
INSERT INTO tblStockData (StockID, StockName, StockMarket, LQAlrtBottom, LQAlrtTop) VALUES
 ('ACW', 'Acme Widgets Inc', 'NYSE', 36, 68),
 ('GLOBX', 'Globex Corporation', 'NASDAQ', 83, 154),
 ('HOOLI', 'Hooli Inc', 'NASDAQ', 169, 314),
 ('STARK', 'Stark Industries', 'NYSE', 131, 243);
