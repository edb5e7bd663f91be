
trace(String(12) + 3); trace(Number("4") + 3); trace(parseInt("42px") + 1);
trace(isNaN(Number("x"))); trace(String(true)); trace(Number(false));
