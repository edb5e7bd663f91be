
setProperty("mc", _x, 40); trace(getProperty("mc", _x)); trace(mc._x);
setProperty(mc, _alpha, 50); trace(getProperty(mc, _alpha));
trace(getProperty("/mc", _name)); mc._y = 12; trace(getProperty(mc, _y));
trace(_root._currentframe);
